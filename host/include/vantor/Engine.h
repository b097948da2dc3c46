// Engine.h - The engine object as modules see it, its channel manager, and globalEngine.
//
// Every operation a module calls is virtual, so a test can replace one behaviour with a fake while
// the stand-in engine stays a real implementation.
#pragma once

#include "vantor/Export.h"
#include "vantor/Guid.h"
#include "vantor/ShowDebugMessage.h"

class Zem_Channel;
class Zem_ChannelGroup;

class VANTOR_API Zem_ChannelManager {
public:
    virtual ~Zem_ChannelManager();
    // Loads the channel module at path and creates one channel of its type, owned by the caller;
    // null when the file is missing or is not a channel module.
    virtual Zem_Channel* CreateChannelFromModule(const char* path) = 0;
    // Slot of the current project's group in the engine's table, or -1 when there is no project.
    virtual int GetProjectGroupIndex() = 0;
};

class VANTOR_API EngineInterface {
public:
    EngineInterface();
    EngineInterface(const EngineInterface&) = delete;
    EngineInterface& operator=(const EngineInterface&) = delete;
    virtual ~EngineInterface();

    // The application directory, without a trailing separator.
    virtual const char* GetApplicationPath() = 0;
    // Slots of the channel group table; GetChannelGroup is null for an empty slot and for any
    // index outside the table.
    virtual int GetChannelGroupCount() = 0;
    virtual Zem_ChannelGroup* GetChannelGroup(int index) = 0;
    // Loads a group file (flags 0). May call back into the module while it creates channels.
    virtual Zem_ChannelGroup* LoadChannelGroup(const char* path, int flags) = 0;
    virtual void AddEventListener(Zem_Channel* channel, int event) = 0;
    virtual void RemoveEventListener(Zem_Channel* channel, int event) = 0;
    // A new channel of a registered type (arguments 0, 0), owned by the caller, or null.
    virtual Zem_Channel* CreateChannelOfType(const GUID& channelType, int reserved1,
                                             int reserved2) = 0;

    Zem_ChannelManager* channelManager;
    ShowDebugMessage messageSinkA;  // registry and reference errors
    ShowDebugMessage messageSinkB;  // the forced-ID error
    ShowDebugMessage messageSinkC;  // group-loading errors
};

// The engine of this process, set by the host before it loads any module.
extern "C" VANTOR_API EngineInterface* globalEngine;
