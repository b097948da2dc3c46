// UniqueCombinationInstanceInfo.h - The registry's record of one live class-instance ID.
#pragma once

#include <stdint.h>

class ClassInstance;

// Stored in the registry's instanceInfos at the index equal to its class-instance ID. The
// registry owns it and never changes its fields once stored.
struct UniqueCombinationInstanceInfo {
    int32_t classIndex = -1;            // slot of the instance's class in the class registry
    int32_t instanceIndex = -1;         // the instance's number within its class, never interpreted
    ClassInstance* instance = nullptr;  // the instance object, not owned
};
