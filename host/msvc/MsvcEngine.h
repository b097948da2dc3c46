// MsvcEngine.h - The stand-in engine of the MSVC-ABI build: what the InterfaceUnique module calls
// of a host, and no more. A table of channel groups (the project's first), group loading that
// reads a definition group file's trailer and makes its definition channel (a test adds the
// group's other channels), event listeners, the directory lister and the time source.
//
// Built without a C++ library: fixed tables, texts in fixed buffers.
#pragma once

#include "vantor/Vantor.h"

// A feedback area that keeps its last text.
class VANTOR_API MsvcFeedback final : public ChannelFeedback {
public:
    static constexpr int kTextSize = 256;
    void FormatFloat(float value, int decimals, char* buffer) override;
    bool SetFeedbackText(const char* text) override;

    char text[kTextSize] = {};
    int updates = 0;
};

// A message sink's receiver that counts and keeps the last message.
class VANTOR_API MsvcMessageCounter final : public DebugMessageReceiver {
public:
    static constexpr int kTextSize = 256;
    void Receive(Form form, const char* text, const char* secondText, int value) override;

    int count = 0;
    int lastValue = 0;
    char lastText[kTextSize] = {};
};

// A definition group's definition channel: its GetDef carries the group's GUID.
class VANTOR_API MsvcDefinitionChannel final : public Zem_DefinitionChannel {
public:
    explicit MsvcDefinitionChannel(const GUID& groupGuid);
    InterfaceDef GetDef() override;

private:
    InterfaceDef def;
};

// A loaded group: its file, GUID and channels (not owned: the group's creator keeps them).
class VANTOR_API MsvcChannelGroup final : public Zem_ChannelGroup {
public:
    static constexpr int kMaxChannels = 16;
    static constexpr int kPathSize = 300;

    MsvcChannelGroup(const char* fileName, const GUID& guid);
    const char* GetFileName() override;
    GUID GetGroupGuid() override;
    int GetChannelCount() override;
    Zem_Channel* GetChannel(int index) override;
    int GetTypedChannelCount() override;
    Zem_Channel* GetTypedChannel(int index) override;
    Zem_Channel* FindTypedChannel(const GUID* channelType) override;

    // Adds a channel of the given type; false when the group is full.
    bool Add(Zem_Channel* channel, const GUID& type);

private:
    char fileName[kPathSize];
    GUID guid;
    Zem_Channel* channels[kMaxChannels] = {};
    GUID types[kMaxChannels] = {};
    int count = 0;
};

// What a test has the engine do when a group file is loaded: add the group's channels.
class VANTOR_API MsvcGroupContents {
public:
    virtual ~MsvcGroupContents();
    virtual void Fill(MsvcChannelGroup& group) = 0;
};

class VANTOR_API MsvcEngine final : public EngineInterface, public Zem_ChannelManager {
public:
    static constexpr int kMaxGroups = 32;
    static constexpr int kMaxListeners = 16;
    static constexpr int kPathSize = 300;

    // application: the application directory (without a trailing separator).
    explicit MsvcEngine(const char* application);
    ~MsvcEngine() override;

    const char* GetApplicationPath() override;
    int GetChannelGroupCount() override;
    Zem_ChannelGroup* GetChannelGroup(int index) override;
    // Reads the file's trailer, makes the group and its definition channel, has the contents
    // (if any) fill it. Null when the file is missing or carries no trailer.
    Zem_ChannelGroup* LoadChannelGroup(const char* path, int flags) override;
    void AddEventListener(Zem_Channel* channel, int event) override;
    void RemoveEventListener(Zem_Channel* channel, int event) override;
    // The time source; null for every other type.
    Zem_Channel* CreateChannelOfType(const GUID& channelType, int, int) override;
    // The directory lister, for a path that names <application>\channels\Directory.dll.
    Zem_Channel* CreateChannelFromModule(const char* path) override;
    int GetProjectGroupIndex() override;

    // Sends an event to every channel listening for it.
    void SendEvent(int event);
    // The group at index 0 becomes the project.
    void SetProjectGroup(const char* path, const GUID& guid);
    void SetGroupContents(MsvcGroupContents* contents) { groupContents = contents; }

    // What the tests look at.
    int loads = 0;
    char lastLoadPath[kPathSize] = {};
    int listenerCalls = 0;
    double elapsedPerReading = 0.25;

private:
    char application[kPathSize];
    MsvcChannelGroup* groups[kMaxGroups] = {};
    MsvcDefinitionChannel* definitions[kMaxGroups] = {};
    int groupCount = 0;
    int projectIndex = -1;
    Zem_Channel* listeners[kMaxListeners] = {};
    int listenerEvents[kMaxListeners] = {};
    MsvcGroupContents* groupContents = nullptr;
};
