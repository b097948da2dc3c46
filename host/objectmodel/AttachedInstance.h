// AttachedInstance.h - A class instance as the class that holds it sees it: what the class tells
// its instances. The class knows its instances only through this, so that the instance, which
// reaches into its class for every value, stays the one that knows the other.
#pragma once

#include "ObjectModelTypes.h"

class ClassChannel;
class Oru_InterfaceUnique;

// Extends the contract's ClassInstance, so that its operations follow ClassInstance's in the same
// virtual table (an instance carries no second table pointer for them).
class VANTOR_OBJECTS_API AttachedInstance : public ClassInstance {
public:
    // The class is going away and has detached the instance: it gives up its class-instance ID
    // and no longer has a class.
    virtual void ClassGone() = 0;
    // The instance moves to adopter, which registered with registry: its old registration is
    // given up (its old class releases its storage), it gets fresh storage there with default
    // values, and it is registered once more through GetNewUniqueClassInstanceID.
    virtual void MoveToClass(ClassChannel& adopter, Oru_InterfaceUnique& registry) = 0;

protected:
    // Out of line, so that the type's information has one home for the class's dynamic_cast.
    ~AttachedInstance() override;
};
