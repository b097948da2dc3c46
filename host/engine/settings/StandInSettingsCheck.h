// StandInSettingsCheck.h - A channel type whose settings can be checked on their own, without a
// group being loaded: what a tool such as vantor-defs check asks of a type before any host loads
// the file. A channel type implements it beside StandInConfigurable; the engine finds it with
// dynamic_cast, so that types built without it are simply not checked.
#pragma once

#include <string>

#include "StandInConfigurable.h"
#include "vantor/Export.h"

class VANTOR_API StandInSettingsCheck {
public:
    virtual ~StandInSettingsCheck();
    // The settings as Configure receives them, checked as Configure checks them as far as that
    // needs nothing beyond the settings themselves (no other group, no registry). False, with a
    // reason and the line it concerns, for settings Configure would refuse for that reason;
    // changes nothing.
    virtual bool CheckSettings(ChannelSettings settings, std::string& error,
                               int& errorLine) const = 0;
};
