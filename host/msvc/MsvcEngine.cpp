// MsvcEngine.cpp - The MSVC-ABI stand-in engine: its group table, group loading by trailer, event
// listeners and the channels it creates.
#include "MsvcEngine.h"

#include "MsvcBuiltInChannels.h"
#include "Win32FileApi.h"
#include "vantor/DefinitionTrailer.h"

namespace {

// Stands in for a host engine with fixed tables of groups and listeners. LoadChannelGroup takes a
// group's GUID from the end of its file, builds the group with its definition channel, enters both
// at the same index and then lets the group contents add more channels. The destructor frees the
// objects in those two tables, while channels handed out by the create functions or added by the
// contents belong to others. Listeners are kept as pairs of channel and event, which SendEvent
// walks in slot order.
void CopyText(char* target, const char* text, int size) {
    int i = 0;
    for (; text != nullptr && text[i] != '\0' && i < size - 1; ++i) target[i] = text[i];
    target[i] = '\0';
}

bool EndsWith(const char* text, const char* end) {
    int t = 0;
    int e = 0;
    while (text[t] != '\0') ++t;
    while (end[e] != '\0') ++e;
    if (t < e) return false;
    for (int i = 0; i < e; ++i) {
        char a = text[t - e + i];
        char b = end[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

// The group GUID at the end of a definition group file, by the contract's trailer rule. False
// when the file cannot be read or carries no trailer.
bool ReadGroupGuid(const char* path, GUID& guid) {
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    // Signed, so that -kTrailerSize below is a negative distance, counted back from FILE_END.
    constexpr LONG kTrailerSize = static_cast<LONG>(kDefinitionTrailerSize);
    const DWORD size = GetFileSize(file, nullptr);
    uint8_t trailer[kDefinitionTrailerSize];
    DWORD got = 0;
    // Each test guards the next: a file shorter than the trailer is turned away before the seek,
    // and a short read fails on got.
    const bool read =
        size != INVALID_FILE_SIZE && size >= static_cast<DWORD>(kTrailerSize) &&
        SetFilePointer(file, -kTrailerSize, nullptr, FILE_END) != INVALID_SET_FILE_POINTER &&
        ReadFile(file, trailer, kTrailerSize, &got, nullptr) && got == kDefinitionTrailerSize;
    CloseHandle(file);
    return read && AcceptDefinitionTrailer(trailer, got, guid);
}

ChannelType TypeOf(const GUID& guid) {
    ChannelType type;
    type.typeGuid = guid;
    type.channelTypeGuid = guid;
    return type;
}

}  // namespace

MsvcGroupContents::~MsvcGroupContents() = default;

// def{} zeroes both GUIDs and only groupGuid is then filled in, so itemGuid stays zero.
MsvcDefinitionChannel::MsvcDefinitionChannel(const GUID& groupGuid) : def{} {
    def.groupGuid = groupGuid;
    SetChannelTypeDescriptor(TypeOf(kDefinitionChannelType));
}

InterfaceDef MsvcDefinitionChannel::GetDef() { return def; }

MsvcChannelGroup::MsvcChannelGroup(const char* file, const GUID& groupGuid)
    : fileName{}, guid(groupGuid) {
    CopyText(fileName, file, kPathSize);
}

const char* MsvcChannelGroup::GetFileName() { return fileName; }
GUID MsvcChannelGroup::GetGroupGuid() { return guid; }
int MsvcChannelGroup::GetChannelCount() { return count; }
Zem_Channel* MsvcChannelGroup::GetChannel(int index) {
    return index >= 0 && index < count ? channels[index] : nullptr;
}
int MsvcChannelGroup::GetTypedChannelCount() { return count; }
Zem_Channel* MsvcChannelGroup::GetTypedChannel(int index) { return GetChannel(index); }

Zem_Channel* MsvcChannelGroup::FindTypedChannel(const GUID* type) {
    // The null test sits in the loop condition, so a null type runs no pass and gives null. Among
    // channels of equal type the first one added is found.
    for (int i = 0; type != nullptr && i < count; ++i) {
        if (GuidEquals(types[i], *type)) return channels[i];
    }
    return nullptr;
}

bool MsvcChannelGroup::Add(Zem_Channel* channel, const GUID& type) {
    if (count == kMaxChannels) return false;
    channels[count] = channel;
    types[count] = type;
    ++count;
    if (channel != nullptr) channel->SetChannelGroup(this);
    return true;
}

MsvcEngine::MsvcEngine(const char* app) : application{} {
    CopyText(application, app, kPathSize);
    channelManager = this;
}

MsvcEngine::~MsvcEngine() {
    for (int i = 0; i < groupCount; ++i) {
        // Null for the project's group, which has no definition channel; delete accepts null.
        delete definitions[i];
        delete groups[i];
    }
}

const char* MsvcEngine::GetApplicationPath() { return application; }
int MsvcEngine::GetChannelGroupCount() { return groupCount; }
Zem_ChannelGroup* MsvcEngine::GetChannelGroup(int index) {
    return index >= 0 && index < groupCount ? groups[index] : nullptr;
}

Zem_ChannelGroup* MsvcEngine::LoadChannelGroup(const char* path, int) {
    // Counted and noted before any check, so a failed load shows up here too.
    ++loads;
    CopyText(lastLoadPath, path, kPathSize);
    GUID guid{};
    if (path == nullptr || groupCount == kMaxGroups || !ReadGroupGuid(path, guid)) return nullptr;
    auto* group = new MsvcChannelGroup(path, guid);
    auto* definition = new MsvcDefinitionChannel(guid);
    group->Add(definition, kDefinitionChannelType);
    // The group is in the table and counted before Fill runs, so a nested load started from there
    // takes the next slot, and lookups already find this group.
    groups[groupCount] = group;
    definitions[groupCount] = definition;
    ++groupCount;
    // The group's channels come last: they may ask the registry for further definitions.
    if (groupContents != nullptr) groupContents->Fill(*group);
    return group;
}

void MsvcEngine::SetProjectGroup(const char* path, const GUID& guid) {
    if (groupCount == kMaxGroups) return;
    groups[groupCount] = new MsvcChannelGroup(path, guid);
    definitions[groupCount] = nullptr;
    // The slot just filled becomes the project's index, which is 0 when this is called before any
    // group is loaded.
    projectIndex = groupCount++;
}

void MsvcEngine::AddEventListener(Zem_Channel* channel, int event) {
    ++listenerCalls;
    for (int i = 0; i < kMaxListeners; ++i) {
        if (listeners[i] == nullptr) {
            listeners[i] = channel;
            listenerEvents[i] = event;
            return;
        }
    }
}

void MsvcEngine::RemoveEventListener(Zem_Channel* channel, int event) {
    ++listenerCalls;
    for (int i = 0; i < kMaxListeners; ++i) {
        // The loop goes on after a match: a pair added twice holds two slots, and both are
        // cleared.
        if (listeners[i] == channel && listenerEvents[i] == event) listeners[i] = nullptr;
    }
}

void MsvcEngine::SendEvent(int event) {
    for (int i = 0; i < kMaxListeners; ++i) {
        // Slots are read as the loop reaches them, so a listener removed by an earlier DoEvent in
        // the same pass is not called.
        if (listeners[i] != nullptr && listenerEvents[i] == event) listeners[i]->DoEvent(event, 0);
    }
}

Zem_Channel* MsvcEngine::CreateChannelOfType(const GUID& type, int, int) {
    if (!GuidEquals(type, kTimeSourceChannelType)) return nullptr;
    // The source copies the value now; a later change of elapsedPerReading reaches only sources
    // created afterwards.
    auto* source = new MsvcTimeSource(elapsedPerReading);
    source->SetChannelTypeDescriptor(TypeOf(kTimeSourceChannelType));
    return source;
}

Zem_Channel* MsvcEngine::CreateChannelFromModule(const char* path) {
    // Letter case is ignored, so C:\App\Channels\directory.DLL matches too; the file itself is not
    // opened.
    if (path == nullptr || !EndsWith(path, "\\channels\\Directory.dll")) return nullptr;
    auto* lister = new MsvcDirectoryList();
    lister->SetChannelTypeDescriptor(TypeOf(kDirectoryListChannelType));
    return lister;
}

int MsvcEngine::GetProjectGroupIndex() { return projectIndex; }
