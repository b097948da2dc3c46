// FileSaves.h - What a host program can see of the file saves made through ZemFileSaver, which
// answer the module only with false: a watch told of every save that starts and every one that
// fails (and able to refuse one, for tests), and the names of a save's temporary files.
#pragma once

#include <string>

#include "vantor/Export.h"

class VANTOR_API FileSaveWatch {
public:
    virtual ~FileSaveWatch();
    // A save to target is about to start; false refuses it, with the system's error code set
    // by the watch (the save then fails as a failing disk fails it).
    virtual bool Starting(const std::string& target);
    // The save to target failed and left target as it was; reason in words.
    virtual void Failed(const std::string& target, const std::string& reason);
};

// The watch told of the saves of this process from now on; null for none. The caller keeps it
// alive while it is set.
VANTOR_API void SetFileSaveWatch(FileSaveWatch* watch);

// True when name has the form of a save's temporary file: "." + the start of the target's name
// + "~" + a tail of up to 8 lower-case letters and digits, exactly as long as the target's name
// (names of one or two characters have no temporary form of their own and are never taken for
// one). A save removes such files that no other save holds from the directory it writes to.
VANTOR_API bool IsSaveTemporaryName(const std::string& name);

// Whether saves write unnamed files where the system has them (the default). False makes them
// take the named form of other systems, so that tests can see that form here too.
VANTOR_API void UseUnnamedSaveFiles(bool use);
