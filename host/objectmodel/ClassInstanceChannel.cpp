// ClassInstanceChannel.cpp - Class instances of the sample object model: joining a class,
// their class-instance ID, member values, and morphing.
#include "ClassInstanceChannel.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "ClassChannel.h"
#include "ObjectPool.h"
#include "SettingsText.h"
#include "registry/Oru_InterfaceUnique.h"

namespace {

// Each instance's room starts with a mark of where it came from, so that deleting it needs no
// size: a pool slot, or a block of the heap (a larger derived class, or every instance under
// AddressSanitizer, whose checks then see each one).
enum class Room : uint64_t { Pooled = 0x504f4f4c, Heap = 0x48454150 };
// The alignment rounds the mark's size up to a multiple of the strictest ordinary alignment, so an
// object placed right behind it is aligned whenever the block itself is. Where that alignment is
// 16, the 8-byte field takes up 16 bytes.
struct alignas(std::max_align_t) RoomMark {
    Room room;
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooling = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooling = false;
#else
constexpr bool kPooling = true;
#endif
#else
constexpr bool kPooling = true;
#endif

// The largest request the pool serves: the mark plus exactly one ClassInstanceChannel. A derived
// class whose added fields make it larger exceeds this and gets a heap block instead.
constexpr size_t kPooledSize = sizeof(RoomMark) + sizeof(ClassInstanceChannel);

// Built on the first call rather than at program start, so an instance created while other globals
// are still being initialized finds the pool ready.
objectmodel::ObjectPool& InstancePool() {
    static objectmodel::ObjectPool pool(kPooledSize);
    return pool;
}

// Hands out the address just behind the mark, or null when neither source has room. Both forms of
// operator new come through here, so GiveRoom can count on a mark in front of every object.
void* TakeRoom(size_t size) noexcept {
    const size_t whole = sizeof(RoomMark) + size;
    const bool pooled = kPooling && whole <= kPooledSize;
    void* bytes = pooled ? InstancePool().Take() : ::operator new(whole, std::nothrow);
    if (bytes == nullptr) return nullptr;
    auto* mark = new (bytes) RoomMark{pooled ? Room::Pooled : Room::Heap};
    return mark + 1;
}

void GiveRoom(void* object) noexcept {
    if (object == nullptr) return;
    // Steps back over the mark that TakeRoom wrote. This holds only for the very address TakeRoom
    // returned, and the block must go back from the mark's address, where it begins.
    RoomMark* mark = static_cast<RoomMark*>(object) - 1;
    if (mark->room == Room::Pooled) {
        InstancePool().Give(mark);
    } else {
        ::operator delete(mark);
    }
}

}  // namespace

void* ClassInstanceChannel::operator new(size_t size) {
    void* room = TakeRoom(size);
    if (room == nullptr) throw std::bad_alloc();
    return room;
}

void* ClassInstanceChannel::operator new(size_t size, const std::nothrow_t&) noexcept {
    return TakeRoom(size);
}

void ClassInstanceChannel::operator delete(void* object) noexcept { GiveRoom(object); }

// The language calls this form when a constructor throws inside new (std::nothrow). Without a
// matching form the room would not be given back.
void ClassInstanceChannel::operator delete(void* object, const std::nothrow_t&) noexcept {
    GiveRoom(object);
}

ClassInstanceChannel::ClassInstanceChannel() {
    SetChannelTypeDescriptor(ObjectModelChannelDescriptor(ObjectModelType::ClassInstance));
}

// The ID goes first, while the instance still has its class and storage, so the registry never
// lists an instance whose index is already free. After ClassGone both steps have nothing left to
// do.
ClassInstanceChannel::~ClassInstanceChannel() {
    GiveUpID();
    if (classChannel != nullptr) classChannel->DetachInstance(instanceIndex);
}

ClassInstanceChannel* ClassInstanceChannel::Create(EngineInterface* engine,
                                                   const ClassDef& classDef,
                                                   Zem_ChannelGroup* group, std::string* error) {
    auto* instance = new (std::nothrow) ClassInstanceChannel();
    if (instance == nullptr) {
        if (error != nullptr) *error = "out of memory";
        return nullptr;
    }
    // Join looks the registry up through the engine, so the engine must be set before it is
    // called.
    instance->engine = engine;
    instance->SetChannelGroup(group);
    std::string reason;
    const ChannelSetting* refused = nullptr;
    // Empty settings mean no value is written, so the instance starts with its class's defaults.
    // After a refusal it has neither class nor ID, and the delete below has nothing to unregister.
    if (!instance->Join(classDef, ChannelSettings(), reason, refused)) {
        delete instance;
        if (error != nullptr) *error = reason;
        return nullptr;
    }
    return instance;
}

void ClassInstanceChannel::GiveUpID() {
    // The stored registry is used only while the engine still reports the same one; otherwise the
    // ID is merely forgotten. Since the ID ends at -1 either way, a second call does nothing.
    if (uniqueID >= 0 && registry != nullptr && ObjectModelRegistry(engine) == registry) {
        registry->RemoveUniqueCombinationInstanceInfo(uniqueID, false);
    }
    uniqueID = -1;
}

// Called from the class's side, so it does not detach itself. Clearing classChannel keeps the
// destructor, and later value lookups, from reaching into a class that no longer exists.
void ClassInstanceChannel::ClassGone() {
    GiveUpID();
    classChannel = nullptr;
    instanceIndex = -1;
}

void ClassInstanceChannel::MoveToClass(ClassChannel& adopter,
                                       Oru_InterfaceUnique& adopterRegistry) {
    // The old registration goes first; under a forced ID its references stay valid.
    const int oldID = GetUniqueID(0);
    if (oldID >= 0 && registry != nullptr) {
        registry->RemoveUniqueCombinationInstanceInfo(oldID, false);
    }
    // Must run before the two assignments below, since it needs the old class together with the
    // index that class gave out.
    if (classChannel != nullptr) classChannel->DetachInstance(instanceIndex);
    classChannel = &adopter;
    // The storage here is fresh, so values held under the old class are not carried over; they
    // start from the new class's defaults.
    instanceIndex = adopter.AttachInstance(this);
    registry = &adopterRegistry;
    // Comes last because it passes on the new class's slot and the new index. The result is not
    // used here: the ID arrives through SetUniqueID.
    registry->GetNewUniqueClassInstanceID(adopter.GetClassSlot(), instanceIndex, this);
}

void ClassInstanceChannel::ReleaseUniqueID(int id) {
    // Only the ID held right now is dropped. An instance that holds 7 and is told to release 5
    // keeps 7.
    if (id == uniqueID) uniqueID = -1;
}

int ClassInstanceChannel::GetUniqueID(int /*reserved*/) { return uniqueID; }

namespace {

constexpr std::string_view kValuePrefix = "value.";

std::string NoValueReason(std::string_view path) {
    return "the class has no value " + std::string(path);
}

bool IsValueSetting(const ChannelSetting& setting) {
    // substr cuts at the key's end, so a key shorter than the prefix simply compares unequal.
    // "value.A.B" passes; "Class" and "val" do not.
    return setting.key.substr(0, kValuePrefix.size()) == kValuePrefix;
}

// The values an instance's settings give, read and waiting to be written; the first few without
// an allocation of their own.
class PendingWrites {
public:
    // The count covers both places. With 20 values, 16 land in the array and the other 4 in the
    // vector, and only those 4 can cause an allocation.
    void Add(MemberValue* value, const MemberValue::Reading& reading) {
        if (count < kInline) {
            first[count] = Write{value, reading};
        } else {
            more.push_back(Write{value, reading});
        }
        ++count;
    }
    void WriteAll() const {
        // Bounded by both limits, as the array may be part full or the count may run past it.
        // Values are written in the order they were added, so for a path given twice the later
        // setting is written last.
        for (size_t i = 0; i < count && i < kInline; ++i) first[i].value->Write(first[i].reading);
        for (const Write& write : more) write.value->Write(write.reading);
    }

private:
    struct Write {
        MemberValue* value = nullptr;
        MemberValue::Reading reading;
    };
    static constexpr size_t kInline = 16;
    Write first[kInline];
    std::vector<Write> more;
    size_t count = 0;
};

}  // namespace

// Runs in a fixed order: registry, class, storage, values, ID. The ID comes last so that a refused
// value needs only the storage undone. refused is set only for a value setting; for the other
// failures the caller's pointer stays as it was.
bool ClassInstanceChannel::Join(const ClassDef& classDef, ChannelSettings settings,
                                std::string& error, const ChannelSetting*& refused) {
    if (classChannel != nullptr) {
        error = "the instance belongs to a class already";
        return false;
    }
    Oru_InterfaceUnique* found = ObjectModelRegistry(engine);
    if (found == nullptr) {
        error = "a class instance needs the engine's InterfaceUnique registry, and there is none";
        return false;
    }
    // The cast gives null both when nothing was found and when the class found is not a
    // ClassChannel, so one test covers both.
    auto* target = dynamic_cast<ClassChannel*>(found->GetOrInitInterfaceComb(classDef));
    if (target == nullptr) {
        error = "no class " + FormatDefText(AsInterfaceDef(classDef)) +
                " of this object model is registered or could be loaded";
        return false;
    }
    // Class and index are set before any value is read, because GetValue finds the instance's
    // storage through them.
    classChannel = target;
    instanceIndex = target->AttachInstance(this);
    // Values are all read first, each found and read once, so that a refused one leaves the
    // instance unjoined; then written.
    PendingWrites writes;
    // Counts value settings only. With value.A.X, Class, value.A.Y the ordinals are 0 and 1, so
    // the place of the Class setting does not disturb LocateValue's match with the instance
    // before.
    size_t ordinal = 0;
    for (const ChannelSetting& setting : settings) {
        if (!IsValueSetting(setting)) continue;
        const std::string_view path = setting.key.substr(kValuePrefix.size());
        int position = -1;
        int memberIndex = -1;
        MemberValue* value = target->LocateValue(path, ordinal++, position, memberIndex)
                                 ? GetValue(position, memberIndex)
                                 : nullptr;
        MemberValue::Reading reading;
        if (value == nullptr || !value->Read(setting.value, reading, &error)) {
            // Read has put its own reason in error; only a path that names no value still needs
            // one.
            if (value == nullptr) error = NoValueReason(path);
            refused = &setting;
            // Undoes the attachment by hand. With classChannel null again, the destructor does not
            // detach a second time and the instance may try another Join.
            target->DetachInstance(instanceIndex);
            classChannel = nullptr;
            instanceIndex = -1;
            return false;
        }
        writes.Add(value, reading);
    }
    writes.WriteAll();
    registry = found;
    registry->GetNewUniqueClassInstanceID(target->GetClassSlot(), instanceIndex, this);
    return true;
}

// Shared by CheckSettings and Configure, so both refuse the same keys with the same words. When
// Class is given more than once, the last one counts, for the identity as well as for the line
// blamed later.
bool ClassInstanceChannel::ReadSettings(ChannelSettings settings, ClassDef& classDef,
                                        const ChannelSetting*& classSetting, std::string& error,
                                        int& errorLine) {
    classSetting = nullptr;
    for (const ChannelSetting& setting : settings) {
        if (setting.key == "Class") {
            if (!ParseDefText(setting.value, classDef)) {
                return objectmodel::Refuse(setting, "expected {group GUID}/{class GUID}", error,
                                           errorLine);
            }
            classSetting = &setting;
        } else if (!IsValueSetting(setting)) {
            return objectmodel::Refuse(setting,
                                       "unknown key; a class instance takes Class and "
                                       "value.<Label>.<Member>",
                                       error, errorLine);
        }
    }
    if (classSetting == nullptr) {
        error = "a class instance needs a Class setting";
        // No single setting is to blame here, so the first one's line stands for the block, or 0
        // when there are no settings.
        errorLine = settings.empty() ? 0 : settings.front().line;
        return false;
    }
    return true;
}

// Needs neither engine nor registry and changes nothing in the instance, so it can run before the
// class is available.
bool ClassInstanceChannel::CheckSettings(ChannelSettings settings, std::string& error,
                                         int& errorLine) const {
    ClassDef classDef{};
    const ChannelSetting* classSetting = nullptr;
    if (!ReadSettings(settings, classDef, classSetting, error, errorLine)) return false;
    // Which values exist depends on the class, which another file may hold; their shape not.
    for (const ChannelSetting& setting : settings) {
        if (!IsValueSetting(setting)) continue;
        const std::string_view path = setting.key.substr(kValuePrefix.size());
        std::string_view label;
        std::string_view member;
        if (!objectmodel::SplitValuePath(path, label, member)) {
            return objectmodel::Refuse(setting, NoValueReason(path), error, errorLine);
        }
    }
    return true;
}

bool ClassInstanceChannel::Configure(ChannelSettings settings, std::string& error, int& errorLine) {
    ClassDef classDef{};
    const ChannelSetting* classSetting = nullptr;
    if (!ReadSettings(settings, classDef, classSetting, error, errorLine)) return false;
    std::string reason;
    const ChannelSetting* refused = nullptr;
    if (!Join(classDef, settings, reason, refused)) {
        // A bad value is reported at its own line; a missing registry or class at the line of the
        // Class setting. classSetting cannot be null here, as ReadSettings succeeds only after
        // finding one.
        return objectmodel::Refuse(refused != nullptr ? *refused : *classSetting, reason, error,
                                   errorLine);
    }
    return true;
}

MemberValue* ClassInstanceChannel::GetValue(int position, int memberIndex) const {
    if (classChannel == nullptr) return nullptr;
    return classChannel->GetInstanceValue(instanceIndex, position, memberIndex);
}

bool ClassInstanceChannel::Locate(std::string_view path, int& position, int& memberIndex) const {
    return classChannel != nullptr && classChannel->FindValue(path, position, memberIndex);
}

MemberValue* ClassInstanceChannel::GetValue(std::string_view path) const {
    int position = -1;
    int memberIndex = -1;
    return Locate(path, position, memberIndex) ? GetValue(position, memberIndex) : nullptr;
}

MemberValue* ClassInstanceChannel::GetValue(const InterfaceDef& def, int memberIndex) const {
    if (classChannel == nullptr) return nullptr;
    // Compares item GUIDs only; the group in def plays no part. Positions whose interface was
    // removed are null and passed over. If positions 1 and 3 hold the same interface, position 1
    // answers.
    for (int p = 0; p < classChannel->GetClassInterfaceCount(); ++p) {
        InterfaceChannel* item = classChannel->GetPositionInterface(p);
        if (item != nullptr && GuidEquals(item->GetDef().itemGuid, def.itemGuid)) {
            return GetValue(p, memberIndex);
        }
    }
    return nullptr;
}

bool ClassInstanceChannel::SetValue(const std::string& path, const std::string& text,
                                    std::string* error) {
    MemberValue* value = GetValue(path);
    if (value == nullptr) {
        if (error != nullptr) *error = "the instance has no value " + path;
        return false;
    }
    return value->SetFromText(text, error);
}

bool ClassInstanceChannel::ResetValue(const std::string& path) {
    int position = -1;
    int memberIndex = -1;
    if (!Locate(path, position, memberIndex)) return false;
    // An interface keeps values by storage index, not by instance index, so the class translates
    // one into the other for this position first.
    return classChannel->GetPositionInterface(position)->ResetStoredMember(
        classChannel->GetInstanceStorageIndex(instanceIndex, position), memberIndex);
}

bool ClassInstanceChannel::MorphInto(const ClassDef& classDef) {
    // Without an ID from the registry that the engine still reports, there is nothing the registry
    // could morph, so the call is refused before anything changes.
    if (uniqueID < 0 || registry == nullptr || ObjectModelRegistry(engine) != registry)
        return false;
    registry->MorphClassInstance(uniqueID, classDef);
    // Success is judged by the class the instance ends up in, not by an answer from the registry.
    // An instance left in its old class therefore gives false.
    return classChannel != nullptr &&
           GuidEquals(classChannel->GetDef().itemGuid, classDef.itemGuid);
}
