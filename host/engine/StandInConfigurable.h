// StandInConfigurable.h - How the stand-in engine hands a channel the settings its group file
// gives it. A channel type that takes settings implements this beside Zem_Channel; the group
// loader finds it with dynamic_cast.
#pragma once

#include <string>
#include <vector>

#include "vantor/Export.h"

// One "key = value" line of a channel's section, with its line number in the group file.
struct ChannelSetting {
    std::string key;
    std::string value;
    int line = 0;
};

class VANTOR_API StandInConfigurable {
public:
    virtual ~StandInConfigurable();
    // Called once, right after the channel was created and added to its group, with the
    // settings in file order (keys are unique). Returns false, with a reason and the line it
    // concerns in error, when the settings are not acceptable; the load then fails as a whole.
    virtual bool Configure(const std::vector<ChannelSetting>& settings, std::string& error,
                           int& errorLine) = 0;
};
