// MorphCommands.cpp - The morph command, and the pairing of the old class's positions with the
// new class's that its answer names.
#include <vector>

#include "CommandHandlers.h"
#include "CommandText.h"
#include "HostCommands.h"
#include "HostSession.h"
#include "MorphPairing.h"
#include "SampleObjectModel.h"
#include "registry/Oru_InterfaceUnique.h"
#include "registry/PartnerPosition.h"

// Carries out a morph of one instance into another class and tells what becomes of its values. The
// positions of both classes are paired by comparing interface pointers, and the table rows,
// reference count and old class name are gathered first, because MorphInto changes what the
// instance would answer. As an example of the pairing, old positions A, B, A against new positions
// A, A, C give 0, -1, 1.
std::vector<int> PairPositions(const std::vector<const void*>& oldPositions,
                               const std::vector<const void*>& newPositions) {
    std::vector<int> pairs(oldPositions.size(), -1);
    for (size_t p = 0; p < oldPositions.size(); ++p) {
        const void* item = oldPositions[p];
        // A position without an interface keeps the -1 set above, so pairs stays as long as
        // oldPositions.
        if (item == nullptr) continue;
        pairs[p] = PartnerPosition(
            item, static_cast<int>(p),
            [&](int at) { return oldPositions[static_cast<size_t>(at)]; },
            [&] { return static_cast<int>(newPositions.size()); },
            [&](int at) { return newPositions[static_cast<size_t>(at)]; });
    }
    return pairs;
}

namespace {

// Empty positions are kept as null, so that an index in the list is also the position in the
// class. Both classes must be read through this same call: the pairing compares bare addresses,
// and one object seen through different base types can have different ones.
std::vector<const void*> PositionsOf(ClassChannel* owner) {
    std::vector<const void*> positions;
    for (int p = 0; p < owner->GetClassInterfaceCount(); ++p) {
        positions.push_back(owner->GetClassInterface(p));
    }
    return positions;
}

}  // namespace

namespace commands {

bool Morph(HostCommands& host, const Words& args, std::string& error) {
    InstanceAt at;
    if (!host.FindInstance(args[0], at, error)) return false;
    InterfaceDef def{};
    if (!host.ResolveItem(DefinitionKind::Class, args[1], def, error)) return false;
    Oru_InterfaceUnique* registry = host.Session().Registry();
    // This lookup yields null for a class that is not loaded, which is why the user is told to
    // load it first.
    auto* target = dynamic_cast<ClassChannel*>(registry->GetInterfaceComb(AsClassDef(def)));
    if (target == nullptr) {
        error = "class " + args[1] + " is not loaded, and a morph loads nothing (load class " +
                args[1] + " first)";
        return false;
    }
    ClassInstanceChannel* instance = at.instance;
    ClassChannel* before = instance->GetClass();
    const int id = instance->GetUniqueID(0);
    if (before == nullptr || id < 0) {
        error = at.name + " has no class or no class-instance ID to morph";
        return false;
    }
    // What goes where, worked out from both classes before the morph changes anything.
    const std::vector<int> pairs = PairPositions(PositionsOf(before), PositionsOf(target));
    Rows rows{{"position", "interface", "values"}};
    // Marks the target positions that receive values from the old class. Those left unmarked and
    // holding an interface are listed below as new, with their defaults.
    std::vector<bool> filled(static_cast<size_t>(target->GetClassInterfaceCount()), false);
    for (int p = 0; p < before->GetClassInterfaceCount(); ++p) {
        Interface* item = before->GetClassInterface(p);
        if (item == nullptr) continue;
        const int to = pairs[static_cast<size_t>(p)];
        if (to >= 0) filled[static_cast<size_t>(to)] = true;
        rows.push_back(
            {before->GetPositionLabel(p), ItemName(item),
             to >= 0 ? "carried to " + target->GetPositionLabel(to) : std::string("dropped")});
    }
    for (size_t q = 0; q < filled.size(); ++q) {
        Interface* item = target->GetClassInterface(static_cast<int>(q));
        if (filled[q] || item == nullptr) continue;
        rows.push_back(
            {"(new) " + target->GetPositionLabel(static_cast<int>(q)), ItemName(item), "defaults"});
    }
    // Counted under the old ID before the morph, this is the total in "3 of 4 references valid";
    // the first figure is counted afterwards under the ID the instance has then.
    const size_t references = host.ValidReferences(id).size();
    const std::string oldClass = ClassName(before);
    const bool morphed = instance->MorphInto(AsClassDef(def));
    const int after = instance->GetUniqueID(0);
    std::ostream& out = host.Out();
    out << at.name << ": " << oldClass << " -> " << ClassName(instance->GetClass()) << ", "
        << (morphed ? "" : "NOT morphed, ") << "ID " << id
        << (after == id ? " kept" : " became " + std::to_string(after)) << ", "
        << host.ValidReferences(after).size() << " of "
        << Counted(static_cast<long>(references), "reference") << " valid"
        << (morphed ? "" : "; nothing was carried") << "\n";
    // The rows were worked out beforehand, so after a refused morph they would tell of values that
    // never moved.
    if (morphed) host.WriteTable(rows);
    return true;
}

}  // namespace commands
