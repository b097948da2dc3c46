// RegisteredDefinitions.h - A walk over the registry's classes or interfaces with their names,
// shared by the lookups of names and by completion.
#pragma once

#include <string>

#include "CommandText.h"
#include "DefinitionCatalogue.h"
#include "Names.h"
#include "SampleObjectModel.h"
#include "registry/Oru_InterfaceUnique.h"

// The registered classes or interfaces, each with its name and identity.
template <typename Visit>
void ForEachRegistered(Oru_InterfaceUnique* registry, DefinitionKind kind, Visit visit) {
    if (kind == DefinitionKind::Class) {
        for (int slot = 0; slot < registry->GetInterfaceClassCount(); ++slot) {
            InterfaceCombination* found = registry->GetInterfaceComb(slot);
            if (found != nullptr) visit(ClassName(found), AsInterfaceDef(found->GetDef()));
        }
    } else {
        for (int slot = 0; slot < registry->GetInterfaceCount(); ++slot) {
            Interface* found = registry->GetInterface(slot);
            if (found != nullptr) visit(ItemName(found), found->GetDef());
        }
    }
}
