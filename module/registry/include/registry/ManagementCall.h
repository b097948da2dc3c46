// ManagementCall.h - Keeps the registry's definition manager alive across a call into it.
//
// A call into the manager can re-enter the registry channel (a group load creates channels that
// ask for more definitions), and host event 4 may arrive meanwhile. Renewing the manager then
// would free it while the outer call still walks its lists; instead the event only marks it, and
// the outermost call renews it as it returns. The host may even delete the channel during such a
// load: the channel then leaves the manager to the outermost call, which frees it, and every
// call learns that its channel is gone and must not be touched again.
#pragma once

class InterfaceManagement;
class Oru_InterfaceUnique;

class ManagementCall {
public:
    explicit ManagementCall(Oru_InterfaceUnique& registry);
    ManagementCall(const ManagementCall&) = delete;
    ManagementCall& operator=(const ManagementCall&) = delete;
    ~ManagementCall();

    // The manager the call runs on; null when the channel has none.
    InterfaceManagement* operator->() const { return management; }
    explicit operator bool() const { return management != nullptr; }
    // True once the channel was deleted during the call: nothing of it may be read any more.
    bool RegistryGone() const;

private:
    Oru_InterfaceUnique& registry;
    InterfaceManagement* management;
};

// Replaces the channel's manager with a fresh one, at once when no call runs on it, else as the
// outermost running call returns.
void RenewInterfaceManagement(Oru_InterfaceUnique& registry);

// Frees the channel's manager as the channel is deleted, or, while calls still run on it, leaves
// it to the outermost one.
void EndInterfaceManagement(Oru_InterfaceUnique& registry);
