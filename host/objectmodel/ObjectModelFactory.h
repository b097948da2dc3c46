// ObjectModelFactory.h - Creates the sample object model's channels by type: above the three
// channel classes, which know only the types (ObjectModelTypes.h) below them.
#pragma once

#include "ObjectModelTypes.h"

class StandInEngine;

// A new, unconfigured channel of the type, owned by the caller; null when out of memory.
VANTOR_OBJECTS_API Zem_Channel* CreateObjectModelChannel(ObjectModelType type);
// Makes the three types creatable by GUID through engine.CreateChannelOfType, for programs and
// tests that do not load the channel modules.
VANTOR_OBJECTS_API void RegisterObjectModelTypes(StandInEngine& engine);
