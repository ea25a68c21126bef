#pragma once

// Kit-internal: the contact pass of a step. Before the solver runs it gives every contact point the
// friction and restitution of its two materials and records each touching geometry pair whose
// response includes the callback; after the step the records go to the collision callback.

#include "platform/physics/PhysicsKitTypes.h"

#include <LinearMath/btVector3.h>

#include <vector>

class btCollisionObject;
class btPersistentManifold;
class PhysicsKitBodyState;
class PhysicsKitDispatcher;
class PhysicsKitMaterialTable;

class PhysicsKitContacts
{
public:
    explicit PhysicsKitContacts(const PhysicsKitMaterialTable& materials);

    void Collect(PhysicsKitDispatcher& dispatcher);
    void Deliver(const PhysicsKitCollisionCallback& callback);

private:
    // One side of a contact; state is null for the terrain.
    struct Side
    {
        PhysicsKitBodyState* state = nullptr;
        int32_t material = 0;
        btVector3 point;
    };

    static Side SideOf(const PhysicsKitDispatcher& dispatcher, const btCollisionObject& object,
                       int partId, int index, const btVector3& point);
    static bool ComesFirst(const Side& side, const Side& other);
    static btVector3 VelocityAt(const Side& side);
    void ApplyMaterials(const PhysicsKitDispatcher& dispatcher,
                        btPersistentManifold& manifold) const;
    void Record(const PhysicsKitDispatcher& dispatcher, const btPersistentManifold& manifold);

    const PhysicsKitMaterialTable& m_Materials;
    std::vector<PhysicsKitCollisionInfo> m_Records;
};
