// ManagementCall.cpp - Deferred renewal of the registry's definition manager.
#include "registry/ManagementCall.h"

#include "base/Owned.h"
#include "definitions/InterfaceManagement.h"
#include "registry/Oru_InterfaceUnique.h"

namespace {

// The fresh manager is made first: without memory for it the old one stays, with what it knows.
void ReplaceNow(Oru_InterfaceUnique& registry) {
    InterfaceManagement* fresh = NewOrNull<InterfaceManagement>();
    if (fresh == nullptr) {
        if (registry.interfaceManagement != nullptr) {
            registry.interfaceManagement->renewalPending = false;
        }
        return;
    }
    delete registry.interfaceManagement;
    registry.interfaceManagement = fresh;
}

}  // namespace

ManagementCall::ManagementCall(Oru_InterfaceUnique& owner)
    : registry(owner), management(owner.interfaceManagement) {
    if (management != nullptr) ++management->activeCalls;
}

ManagementCall::~ManagementCall() {
    if (management == nullptr) return;
    if (--management->activeCalls > 0) return;
    if (management->registryGone) {
        delete management;
        return;
    }
    if (management->renewalPending && registry.interfaceManagement == management) {
        ReplaceNow(registry);
    }
}

bool ManagementCall::RegistryGone() const {
    return management != nullptr && management->registryGone;
}

void RenewInterfaceManagement(Oru_InterfaceUnique& registry) {
    InterfaceManagement* current = registry.interfaceManagement;
    if (current != nullptr && current->activeCalls > 0) {
        current->renewalPending = true;
        return;
    }
    ReplaceNow(registry);
}

void EndInterfaceManagement(Oru_InterfaceUnique& registry) {
    InterfaceManagement* current = registry.interfaceManagement;
    registry.interfaceManagement = nullptr;
    if (current == nullptr) return;
    if (current->activeCalls > 0) {
        current->registryGone = true;
        return;
    }
    delete current;
}
