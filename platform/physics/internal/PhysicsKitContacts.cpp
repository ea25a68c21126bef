/*
 * Walks the dispatcher's manifolds before the solver runs, sets the surface values of their
 * points, and turns those with a callback response into records. Collect only appends, so records
 * pile up over several steps until Deliver hands them out and empties the list. Records hold plain
 * pointers to bodies, which must therefore live until Deliver. SideOf hides the difference between
 * terrain and body from the rest of the pass.
 */
#include "platform/physics/internal/PhysicsKitContacts.h"

#include "platform/physics/PhysicsKitBody.h"
#include "platform/physics/PhysicsKitMaterialTable.h"
#include "platform/physics/internal/PhysicsKitBodyState.h"
#include "platform/physics/internal/PhysicsKitBulletMath.h"
#include "platform/physics/internal/PhysicsKitDispatcher.h"

#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>

#include <utility>

namespace
{
bool HasCallback(PhysicsKitResponse response)
{
    return response == PhysicsKitResponse::Callback ||
           response == PhysicsKitResponse::ImpulseAndCallback;
}

// Needs at least one contact, which Collect ensures by skipping empty manifolds. Distances are
// negative inside, so -0.01, -0.03, 0.02 yield index 1; on a tie the earlier point stays.
int DeepestPointOf(const btPersistentManifold& manifold)
{
    int deepest = 0;
    for (int i = 1; i < manifold.getNumContacts(); ++i)
    {
        if (manifold.getContactPoint(i).getDistance() <
            manifold.getContactPoint(deepest).getDistance())
        {
            deepest = i;
        }
    }
    return deepest;
}
} // namespace

PhysicsKitContacts::PhysicsKitContacts(const PhysicsKitMaterialTable& materials)
    : m_Materials(materials)
{
}

void PhysicsKitContacts::Collect(PhysicsKitDispatcher& dispatcher)
{
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i)
    {
        btPersistentManifold& manifold = *dispatcher.getManifoldByIndexInternal(i);
        if (manifold.getNumContacts() == 0)
        {
            continue;
        }
        ApplyMaterials(dispatcher, manifold);
        if (HasCallback(dispatcher.ResponseBetween(*manifold.getBody0(), *manifold.getBody1())))
        {
            Record(dispatcher, manifold);
        }
    }
}

// The callback runs while the list is being iterated, so it must not cause another Collect.
// Without a callback the records are still dropped, or they would grow from step to step.
void PhysicsKitContacts::Deliver(const PhysicsKitCollisionCallback& callback)
{
    if (callback)
    {
        for (const PhysicsKitCollisionInfo& record : m_Records)
        {
            callback(record);
        }
    }
    m_Records.clear();
}

PhysicsKitContacts::Side PhysicsKitContacts::SideOf(const PhysicsKitDispatcher& dispatcher,
                                                    const btCollisionObject& object, int partId,
                                                    int index, const btVector3& point)
{
    if (dispatcher.IsTerrain(object))
    {
        // For the terrain the part id of the contact is itself the material; for a body the index
        // names the child shape whose material is looked up.
        return {nullptr, partId, point};
    }
    PhysicsKitBodyState& state = PhysicsKitBodyState::FromBullet(object);
    return {&state, state.MaterialOfChild(index), point};
}

// Gives a pair one order whichever way Bullet stored it: a body before the terrain, then the
// higher material (7 before 3), then the lower serial. Record relies on the first rule to have a
// body on side A.
bool PhysicsKitContacts::ComesFirst(const Side& side, const Side& other)
{
    if (!side.state || !other.state)
    {
        return side.state != nullptr;
    }
    if (side.material != other.material)
    {
        return side.material > other.material;
    }
    return side.state->GetOwner().GetSerial() < other.state->GetOwner().GetSerial();
}

btVector3 PhysicsKitContacts::VelocityAt(const Side& side)
{
    if (!side.state)
    {
        return btVector3(0.0f, 0.0f, 0.0f);
    }
    const btRigidBody& body = side.state->GetBulletBody();
    // The lever arm starts at the centre of mass, so spin counts too: a body turning in place
    // still has speed at its rim.
    return body.getVelocityInLocalPoint(side.point - body.getCenterOfMassPosition());
}

void PhysicsKitContacts::ApplyMaterials(const PhysicsKitDispatcher& dispatcher,
                                        btPersistentManifold& manifold) const
{
    // Done for each point, since points of one manifold can lie on different child shapes or
    // terrain materials. The solver reads these two values, so they must be set before it starts.
    for (int i = 0; i < manifold.getNumContacts(); ++i)
    {
        btManifoldPoint& point = manifold.getContactPoint(i);
        const int32_t material0 = SideOf(dispatcher, *manifold.getBody0(), point.m_partId0,
                                         point.m_index0, point.getPositionWorldOnA())
                                      .material;
        const int32_t material1 = SideOf(dispatcher, *manifold.getBody1(), point.m_partId1,
                                         point.m_index1, point.getPositionWorldOnB())
                                      .material;
        point.m_combinedFriction = m_Materials.CombinedFriction(material0, material1);
        point.m_combinedRestitution = m_Materials.CombinedRestitution(material0, material1);
    }
}

void PhysicsKitContacts::Record(const PhysicsKitDispatcher& dispatcher,
                                const btPersistentManifold& manifold)
{
    const btManifoldPoint& point = manifold.getContactPoint(DeepestPointOf(manifold));
    Side a = SideOf(dispatcher, *manifold.getBody0(), point.m_partId0, point.m_index0,
                    point.getPositionWorldOnA());
    Side b = SideOf(dispatcher, *manifold.getBody1(), point.m_partId1, point.m_index1,
                    point.getPositionWorldOnB());
    // Bullet's normal points from its second body toward its first. Swapping the sides must flip
    // it too, so that it still points from B to A: with terrain stored first and a box resting on
    // it, (0,-1,0) becomes (0,1,0).
    btVector3 normal = point.m_normalWorldOnB;
    if (!ComesFirst(a, b))
    {
        std::swap(a, b);
        normal = -normal;
    }
    PhysicsKitCollisionInfo record;
    // Safe to dereference after the ordering, because only one object is the terrain and it has
    // been moved to side B.
    record.bodyA = &a.state->GetOwner();
    record.bodyB = b.state ? &b.state->GetOwner() : nullptr;
    record.materialIdA = a.material;
    record.materialIdB = b.material;
    record.worldContactPointA = ToKit(a.point);
    record.worldContactPointB = ToKit(b.point);
    // A's velocity as seen from B, taken before the solver changes it, so it is the speed of the
    // impact rather than of the rebound.
    record.relativeVelocity = ToKit(VelocityAt(a) - VelocityAt(b));
    record.collisionNormal = ToKit(normal);
    m_Records.push_back(record);
}
