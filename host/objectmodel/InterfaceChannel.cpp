// InterfaceChannel.cpp - Interfaces of the sample object model: settings, registration, member
// storage, cache links and the saved forms of description, values and extras.
#include "InterfaceChannel.h"

#include "SettingsText.h"
#include "registry/Oru_InterfaceUnique.h"

// What LoadDescription read: the saved members, matched to the current ones by name and kind.
struct InterfaceDescription {
    struct Member {
        std::string name;
        MemberKind kind;
    };
    // The order matters: the saved values and extras carry no names, so their entry i belongs to
    // member i here.
    std::vector<Member> members;
};

namespace {

// Tags that open each saved block, so a load never takes one block for another.
constexpr int32_t kDescriptionTag = 0x31435344;  // "DSC1"
constexpr int32_t kValuesTag = 0x314C4156;       // "VAL1"
constexpr int32_t kExtrasTag = 0x31545845;       // "EXT1"

bool ReadKind(ZemFileLoader& loader, MemberKind& kind) {
    int32_t raw = 0;
    // The raw number is compared with the known kinds before it is cast, so kind never receives a
    // value outside the enum. On failure the caller's kind is unchanged.
    if (!loader.ReadInt(raw)) return false;
    if (raw != static_cast<int32_t>(MemberKind::Number) &&
        raw != static_cast<int32_t>(MemberKind::Text)) {
        return false;
    }
    kind = static_cast<MemberKind>(raw);
    return true;
}

// A block's tag and count; false unless the tag is right and the count is the description's.
bool ReadBlockHeader(ZemFileLoader& loader, int32_t tag, const InterfaceDescription* description) {
    int32_t readTag = 0;
    int32_t count = 0;
    // A null description stops the test before anything is read. The count of -1 that is saved for
    // absent storage matches no member count, so such a block is turned down here.
    return description != nullptr && loader.ReadInt(readTag) && readTag == tag &&
           loader.ReadInt(count) && count == static_cast<int32_t>(description->members.size());
}

}  // namespace

InterfaceChannel::InterfaceChannel() {
    SetChannelTypeDescriptor(ObjectModelChannelDescriptor(ObjectModelType::Interface));
}

InterfaceChannel::~InterfaceChannel() {
    // Leave the registry while still whole: the removal asks for GetDef and tells the classes.
    if (registry != nullptr && ObjectModelRegistry(engine) == registry) {
        registry->RemoveInterface(this);
    }
    // Links can outlive the interface, so each one still registered is told it has no slot any
    // more. Free slots come back as null and are skipped.
    for (int i = 0; i < cacheLinks.Size(); ++i) {
        if (const CacheLinkSlot* slot = cacheLinks.Get(i)) slot->link->SetLinkIndex(-1);
    }
}

InterfaceDef InterfaceChannel::GetDef() {
    InterfaceDef def{};
    // Without a channel group the group GUID stays zeroed and only the item GUID identifies the
    // interface.
    if (channelGroup != nullptr) def.groupGuid = channelGroup->GetGroupGuid();
    def.itemGuid = itemGuid;
    return def;
}

MemberDefinition* InterfaceChannel::GetMemberDefinition(int memberIndex) {
    if (memberIndex < 0 || memberIndex >= GetMemberCount()) return nullptr;
    return members[static_cast<size_t>(memberIndex)].get();
}

// Checked against the storage width, since the result points into that storage. Each element is a
// MemberValue, which ResetStoredMember relies on when it casts the result back.
MemberInstance* InterfaceChannel::GetStoredMember(int storageIndex, int memberIndex) {
    MemberValue* values = Storage(storageIndex);
    if (values == nullptr || memberIndex < 0 || memberIndex >= static_cast<int>(StorageWidth())) {
        return nullptr;
    }
    return &values[memberIndex];
}

int InterfaceChannel::FindLinkSlot(InterfaceCacheLink* link) const {
    if (link == nullptr) return -1;
    const auto found = linkSlots.find(link);
    return found == linkSlots.end() ? -1 : found->second;
}

// A link has at most one slot. Adding a known link again with another member index overwrites its
// entry and keeps the slot: a link in slot 2 for member 0, added for member 3, is still in slot 2.
void InterfaceChannel::AddCacheLink(InterfaceCacheLink* link, int memberIndex) {
    if (link == nullptr || memberIndex < 0 || memberIndex >= GetMemberCount()) return;
    int slot = FindLinkSlot(link);
    if (slot < 0) {
        // Noted first: out of memory, nothing is left half-done.
        const auto noted = linkSlots.emplace(link, -1).first;
        try {
            slot = cacheLinks.Place(CacheLinkSlot{link, memberIndex});
        } catch (...) {
            linkSlots.erase(noted);
            throw;
        }
        // The entry held -1 until now; from here on FindLinkSlot finds the link.
        noted->second = slot;
    } else {
        *cacheLinks.Get(slot) = CacheLinkSlot{link, memberIndex};
    }
    link->SetLinkIndex(slot);
}

void InterfaceChannel::RemoveCacheLink(InterfaceCacheLink* link) {
    const int slot = FindLinkSlot(link);
    // Covers null as well as a link that was never added here; its own index is then left alone.
    if (slot < 0) return;
    cacheLinks.Release(slot);
    linkSlots.erase(link);
    link->SetLinkIndex(-1);
}

int InterfaceChannel::GetLinkedMember(InterfaceCacheLink* link) const {
    const int slot = FindLinkSlot(link);
    return slot < 0 ? -1 : cacheLinks.Get(slot)->memberIndex;
}

int InterfaceChannel::FindMember(std::string_view name) const {
    // The map is keyed by std::string, so the view is copied into one for the lookup.
    const auto found = membersByName.find(std::string(name));
    return found == membersByName.end() ? -1 : found->second;
}

const MemberDeclaration* InterfaceChannel::GetDeclaration(int memberIndex) const {
    if (memberIndex < 0 || memberIndex >= GetMemberCount()) return nullptr;
    return &members[static_cast<size_t>(memberIndex)]->declaration;
}

int InterfaceChannel::AllocateStorage() {
    // Value m of the new storage starts from the default of member m, so storage index and member
    // index together name one value. The width is the number of members at this moment, which is
    // why members are set up before storage is asked for.
    return storages.Allocate(members.size(), [this](size_t m) -> const MemberValue& {
        return members[m]->declaration.defaultValue;
    });
}

void InterfaceChannel::ReleaseStorage(int storageIndex) { storages.Release(storageIndex); }

bool InterfaceChannel::ResetStoredMember(int storageIndex, int memberIndex) {
    auto* value = static_cast<MemberValue*>(GetStoredMember(storageIndex, memberIndex));
    if (value == nullptr) return false;
    value->Restore(members[static_cast<size_t>(memberIndex)]->declaration.defaultValue);
    // A value put back to its default no longer counts as assigned, so SaveInstanceExtras writes 0
    // for it.
    value->SetAssigned(false);
    return true;
}

// ---- Saved forms ----

void InterfaceChannel::SaveDescription(ZemFileSaver& saver, int /*reserved*/) {
    // Tag, count, then name and kind per member: LoadDescription reads exactly this order, so the
    // two must change together. Only what is needed to match members later is saved; defaults and
    // privacy are not.
    saver.SaveInt(kDescriptionTag);
    saver.SaveInt(GetMemberCount());
    for (const auto& member : members) {
        objectmodel::SaveText(saver, member->declaration.name);
        saver.SaveInt(static_cast<int32_t>(member->declaration.kind));
    }
}

InterfaceDescription* InterfaceChannel::LoadDescription(ZemFileLoader& loader,
                                                        Zem_ChannelGroup* /*group*/) {
    int32_t tag = 0;
    int32_t count = 0;
    // A negative count is refused, while 0 is valid and gives an empty description.
    if (!loader.ReadInt(tag) || tag != kDescriptionTag || !loader.ReadInt(count) || count < 0) {
        return nullptr;
    }
    auto description = std::make_unique<InterfaceDescription>();
    for (int32_t i = 0; i < count; ++i) {
        InterfaceDescription::Member member{std::string(), MemberKind::Number};
        // Members are added one by one as they are read, so a count larger than the data ends at
        // the first read that fails. The partly filled description is then freed by its
        // unique_ptr.
        if (!objectmodel::ReadText(loader, member.name) || !ReadKind(loader, member.kind)) {
            return nullptr;
        }
        description->members.push_back(std::move(member));
    }
    // Ownership passes to the caller, who returns the description through FreeDescription.
    return description.release();
}

// Deleted here because InterfaceDescription is defined in this file, where its destructor is
// known. Null is allowed.
void InterfaceChannel::FreeDescription(InterfaceDescription* description) { delete description; }

void InterfaceChannel::SaveInstanceValues(ZemFileSaver& saver, int storageIndex, int /*reserved*/) {
    const MemberValue* values = Storage(storageIndex);
    saver.SaveInt(kValuesTag);
    // -1 stands for storage that does not exist, which keeps it apart from an interface with 0
    // members.
    saver.SaveInt(values != nullptr ? static_cast<int32_t>(StorageWidth()) : -1);
    if (values == nullptr) return;
    for (size_t m = 0; m < StorageWidth(); ++m) {
        const MemberValue& value = values[m];
        // The kind goes in front of every value, although the description has it too, so the
        // loader can tell that block and description belong together.
        saver.SaveInt(static_cast<int32_t>(value.GetKind()));
        if (value.GetKind() == MemberKind::Text) {
            objectmodel::SaveText(saver, value.GetText());
        } else {
            saver.SaveDouble(value.GetNumber());
        }
    }
}

// Goes by the saved order when reading and by name when storing. With A, B saved and B, A, C
// declared now, saved value 0 goes to index 1 and saved value 1 to index 0, while C keeps what it
// has.
void InterfaceChannel::LoadInstanceValues(ZemFileLoader& loader, int storageIndex,
                                          Zem_ChannelGroup* /*group*/,
                                          InterfaceDescription* description) {
    if (!ReadBlockHeader(loader, kValuesTag, description)) return;
    // Read the whole block first: a short or damaged block changes nothing.
    std::vector<MemberValue> saved;
    for (const InterfaceDescription::Member& member : description->members) {
        MemberKind kind = MemberKind::Number;
        // A kind that differs from the description means the two do not belong together, so the
        // load stops before any value is touched.
        if (!ReadKind(loader, kind) || kind != member.kind) return;
        MemberValue value(kind);
        if (kind == MemberKind::Text) {
            std::string text;
            if (!objectmodel::ReadText(loader, text)) return;
            value.SetText(text);
        } else {
            double number = 0.0;
            if (!loader.ReadDouble(number)) return;
            value.SetNumber(number);
        }
        saved.push_back(std::move(value));
    }
    // Looked up only after the block is read, so the loader stands behind the block even when the
    // storage is missing.
    MemberValue* values = Storage(storageIndex);
    if (values == nullptr) return;
    for (size_t i = 0; i < saved.size(); ++i) {
        const int index = FindMember(description->members[i].name);
        // A member that has since been dropped gives -1, and its saved value is ignored.
        if (index >= 0 && static_cast<size_t>(index) < StorageWidth()) {
            values[index].Restore(saved[i]);
        }
    }
}

// Holds one number per member, 1 for assigned and 0 for not, in the same order as the values.
// Absent storage is marked with -1 here too.
void InterfaceChannel::SaveInstanceExtras(ZemFileSaver& saver, int storageIndex) {
    const MemberValue* values = Storage(storageIndex);
    saver.SaveInt(kExtrasTag);
    saver.SaveInt(values != nullptr ? static_cast<int32_t>(StorageWidth()) : -1);
    if (values == nullptr) return;
    for (size_t m = 0; m < StorageWidth(); ++m) saver.SaveInt(values[m].IsAssigned() ? 1 : 0);
}

void InterfaceChannel::LoadInstanceExtras(ZemFileLoader& loader, int storageIndex,
                                          Zem_ChannelGroup* /*group*/,
                                          InterfaceDescription* description) {
    if (!ReadBlockHeader(loader, kExtrasTag, description)) return;
    std::vector<bool> assigned;
    for (size_t i = 0; i < description->members.size(); ++i) {
        int32_t flag = 0;
        // Anything but 0 or 1 refuses the whole block, and as the flags are still only collected,
        // none has been applied by then.
        if (!loader.ReadInt(flag) || (flag != 0 && flag != 1)) return;
        assigned.push_back(flag == 1);
    }
    MemberValue* values = Storage(storageIndex);
    if (values == nullptr) return;
    for (size_t i = 0; i < assigned.size(); ++i) {
        const int index = FindMember(description->members[i].name);
        // Name and kind must both match. A member that was a number when saved and is a text now
        // keeps its present flag.
        if (index >= 0 && static_cast<size_t>(index) < StorageWidth() &&
            members[static_cast<size_t>(index)]->declaration.kind == description->members[i].kind) {
            values[index].SetAssigned(assigned[i]);
        }
    }
}

// ---- Configuration ----

namespace {

// "[private] number|text [default]"
bool ParseMemberDeclaration(const std::string& name, const std::string& text,
                            MemberDeclaration& declaration, std::string& reason) {
    std::string word;
    std::string rest;
    objectmodel::SplitFirstWord(text, word, rest);
    declaration.name = name;
    declaration.isPrivate = word == "private";
    if (declaration.isPrivate) {
        // A copy is needed because rest is also an output of the split. For "private number 5" the
        // first split leaves "number 5", and this one gives "number" and "5".
        const std::string afterPrivate = rest;
        objectmodel::SplitFirstWord(afterPrivate, word, rest);
    }
    if (word == "number") {
        declaration.kind = MemberKind::Number;
    } else if (word == "text") {
        declaration.kind = MemberKind::Text;
    } else {
        reason = "expected \"[private] number|text [default]\", found \"" + text + "\"";
        return false;
    }
    // Gives the default its kind before any text is read into it. With no default text, as in
    // "number" alone, it stays as constructed.
    declaration.defaultValue = MemberValue(declaration.kind);
    if (!rest.empty() && !declaration.defaultValue.SetFromText(rest, &reason)) return false;
    // A default is not an assigned value, whatever reading its text did to the flag. New storage
    // starts from this value.
    declaration.defaultValue.SetAssigned(false);
    return true;
}

// The interface's settings read: its item GUID and its members' declarations in order.
bool ReadInterfaceSettings(ChannelSettings settings, GUID& guid,
                           std::vector<MemberDeclaration>& declarations, std::string& error,
                           int& errorLine) {
    bool haveGuid = false;
    for (const ChannelSetting& setting : settings) {
        if (setting.key == "Guid") {
            if (!objectmodel::ReadGuidSetting(setting, guid, error, errorLine)) return false;
            haveGuid = true;
            continue;
        }
        // An empty result means the key gives no member name, and it is refused like any unknown
        // key.
        const std::string_view name = objectmodel::NameAfterPrefix(setting.key, "member.");
        if (name.empty()) {
            return objectmodel::Refuse(setting,
                                       "unknown key; an interface takes Guid and member.<Name>",
                                       error, errorLine);
        }
        MemberDeclaration declaration;
        std::string reason;
        if (!ParseMemberDeclaration(std::string(name), std::string(setting.value), declaration,
                                    reason)) {
            return objectmodel::Refuse(setting, reason, error, errorLine);
        }
        // The order of the settings becomes the order of the member indices, so moving a member
        // setting changes the index of those around it.
        declarations.push_back(std::move(declaration));
    }
    // Checked after the loop because Guid may stand anywhere among the settings. A faulty member
    // is therefore reported before a missing Guid.
    return objectmodel::RequireItemGuid(haveGuid, guid, "an interface", settings, error, errorLine);
}

}  // namespace

// Reads into locals that are thrown away, so it neither alters the interface nor needs a registry.
bool InterfaceChannel::CheckSettings(ChannelSettings settings, std::string& error,
                                     int& errorLine) const {
    GUID guid{};
    std::vector<MemberDeclaration> declarations;
    return ReadInterfaceSettings(settings, guid, declarations, error, errorLine);
}

bool InterfaceChannel::Configure(ChannelSettings settings, std::string& error, int& errorLine) {
    if (configured) {
        error = "the interface is configured already";
        errorLine = settings.empty() ? 0 : settings.front().line;
        return false;
    }
    GUID guid{};
    std::vector<MemberDeclaration> declarations;
    // Everything is read into locals first, so refused settings leave the interface without
    // members and free to be configured again.
    if (!ReadInterfaceSettings(settings, guid, declarations, error, errorLine)) return false;
    // Set before AddInterface, because GetDef takes the identity from here and the registry must
    // see the final one.
    itemGuid = guid;
    for (const MemberDeclaration& declaration : declarations) {
        // A name given twice names its first member, as a walk from member 0 would find it.
        membersByName.emplace(declaration.name, GetMemberCount());
        // The count passed to the map above was taken before this push, so the name leads to the
        // index filled here. Each member is a separate allocation, so pointers from
        // GetMemberDefinition stay valid while the vector grows.
        members.push_back(std::make_unique<InterfaceMember>(declaration));
    }
    registry = ObjectModelRegistry(engine);
    // Without a registry the interface is still configured, just not registered.
    if (registry != nullptr) interfaceID = registry->AddInterface(this);
    // A registry that cannot take the interface (out of memory) leaves it unregistered: the
    // interface refuses, and its group does not load without it.
    if (registry != nullptr && interfaceID < 0) {
        // Cleared so that the destructor does not ask the registry to remove an interface it never
        // took.
        registry = nullptr;
        error = "the registry could not take the interface";
        return false;
    }
    configured = true;
    return true;
}
