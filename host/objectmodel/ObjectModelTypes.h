// ObjectModelTypes.h - The sample object model's channel types, its export marker, and how its
// channels reach the engine's InterfaceUnique registry.
#pragma once

#include <string>
#include <string_view>

#include "GuidText.h"
#include "vantor/Vantor.h"

#if !defined(_WIN32)
#define VANTOR_OBJECTS_API __attribute__((visibility("default")))
#elif defined(VANTOR_OBJECTS_BUILDING)
#define VANTOR_OBJECTS_API __declspec(dllexport)
#else
#define VANTOR_OBJECTS_API __declspec(dllimport)
#endif

class Oru_InterfaceUnique;

// The three channel types, in the order their modules are numbered.
enum class ObjectModelType { Interface = 0, Class = 1, ClassInstance = 2 };

// {3B8F2D41-6C0A-4E57-9D13-52A7E0F4C961}
inline constexpr GUID kInterfaceChannelType = {
    0x3B8F2D41, 0x6C0A, 0x4E57, {0x9D, 0x13, 0x52, 0xA7, 0xE0, 0xF4, 0xC9, 0x61}};
// {A41C7E93-2F58-4B06-8E2D-C3907B15F4A8}
inline constexpr GUID kClassChannelType = {
    0xA41C7E93, 0x2F58, 0x4B06, {0x8E, 0x2D, 0xC3, 0x90, 0x7B, 0x15, 0xF4, 0xA8}};
// {6E2D94B7-0C31-4FA5-B7E8-1D5A63C9082F}
inline constexpr GUID kClassInstanceChannelType = {
    0x6E2D94B7, 0x0C31, 0x4FA5, {0xB7, 0xE8, 0x1D, 0x5A, 0x63, 0xC9, 0x08, 0x2F}};

// The type's descriptor (name "Interface", "Class" or "ClassInstance" and its type GUID in both
// GUID fields). One static object per type; every call rewrites and returns it.
VANTOR_OBJECTS_API ChannelType* ObjectModelChannelType(ObjectModelType type);
// The same descriptor, made once and never written: what each channel of the type is given.
VANTOR_OBJECTS_API const ChannelType& ObjectModelChannelDescriptor(ObjectModelType type);

// The engine's InterfaceUnique registry, or null when the engine is no stand-in engine or has
// none. The registry must outlive every object-model channel that registered with it.
VANTOR_OBJECTS_API Oru_InterfaceUnique* ObjectModelRegistry(EngineInterface* engine);

// An item identity as settings write it: {group GUID}/{item GUID} in the braced GUID form,
// blanks allowed around '/'.
VANTOR_OBJECTS_API bool ParseDefText(std::string_view text, InterfaceDef& def);
VANTOR_OBJECTS_API std::string FormatDefText(const InterfaceDef& def);
inline bool ParseDefText(std::string_view text, ClassDef& def) {
    InterfaceDef parsed{};
    if (!ParseDefText(text, parsed)) return false;
    def = ClassDef{parsed.groupGuid, parsed.itemGuid};
    return true;
}
inline InterfaceDef AsInterfaceDef(const ClassDef& def) { return {def.groupGuid, def.itemGuid}; }
