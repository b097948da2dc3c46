// ObjectModelFactory.cpp - The sample object model's channels created by type.
#include "ObjectModelFactory.h"

#include <new>

#include "ClassChannel.h"
#include "ClassInstanceChannel.h"
#include "InterfaceChannel.h"
#include "StandInEngine.h"

// Maps a type value to a newly allocated, unconfigured channel; registration wraps this same
// function once per type, so creation by GUID takes the same path.
Zem_Channel* CreateObjectModelChannel(ObjectModelType type) {
    switch (type) {
        case ObjectModelType::Interface:
            // The nothrow form turns only a failed allocation of the object itself into null; an
            // exception from the constructor still propagates.
            return new (std::nothrow) InterfaceChannel();
        case ObjectModelType::Class:
            return new (std::nothrow) ClassChannel();
        case ObjectModelType::ClassInstance:
            return new (std::nothrow) ClassInstanceChannel();
    }
    // Reached by a value outside the three cases, such as an integer cast to the enum.
    return nullptr;
}

void RegisterObjectModelTypes(StandInEngine& engine) {
    for (ObjectModelType type :
         {ObjectModelType::Interface, ObjectModelType::Class, ObjectModelType::ClassInstance}) {
        // The lambda copies type because it can run after the loop variable is gone.
        engine.RegisterChannelType(ObjectModelChannelDescriptor(type),
                                   [type] { return CreateObjectModelChannel(type); });
    }
}
