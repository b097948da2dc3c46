// ObjectModelGroupFiles.h - Definition group files of the sample object model, as the stand-in
// host loads them: one interface, or one class over given interfaces.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "DefinitionTestSupport.h"
#include "GuidText.h"
#include "ObjectModelTypes.h"
#include "TestGuids.h"

// A definition group of one interface TestGuid(item) with one number member.
inline std::string InterfaceGroup(uint32_t group, uint32_t item) {
    return DefinitionFileBytes(TestGuid(group),
                               GroupHeader(group) + "Channel Definition\n" +
                                   "Channel Interface\nGuid = " + FormatGuidText(TestGuid(item)) +
                                   "\nmember.Value = number 1\n");
}

// A definition group of one class TestGuid(item) combining the given interfaces.
inline std::string ClassGroup(uint32_t group, uint32_t item,
                              const std::vector<std::pair<uint32_t, uint32_t>>& interfaces) {
    std::string text = GroupHeader(group) + "Channel Definition\nChannel Class\nGuid = " +
                       FormatGuidText(TestGuid(item)) + "\n";
    int position = 0;
    for (const auto& def : interfaces) {
        text += "interface.P" + std::to_string(position++) + " = " +
                FormatDefText(TestInterfaceDef(def.first, def.second)) + "\n";
    }
    return DefinitionFileBytes(TestGuid(group), text);
}
