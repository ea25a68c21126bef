/*
 * Works out what a shot meets and which object takes the consequences. A path is tested against
 * the level, the cars and two object lists through one shared query, which carries the nearest hit
 * from test to test. The other helpers climb from a hit part to its answering object, add
 * opponents to a neighbour search and pass impulses to rigid bodies.
 */
#include "weapons/ShotTargets.h"

#include "car/PVehicle.h"
#include "core/PGameObject.h"
#include "core/PRayQuery.h"
#include "level/PLevel.h"
#include "platform/physics/PhysicsKitRigidBody.h"
#include "world/PPhysicData.h"

#include <cmath>

namespace
{
bool Answers(const CPGameObject& object)
{
    return object.GetCar().IsSet() || object.GetWeaponComponent() != nullptr ||
           object.GetReceiver().IsSet();
}

bool PickEach(const CPGameObject::ObjectList& objects, CPRayQuery& query)
{
    // No return at the first hit, since a later object in the list may be nearer.
    bool hit = false;
    for (const CPRefPtrT<CPGameObject>& object : objects)
    {
        if (object.IsSet() && object->PickRay(query))
            hit = true;
    }
    return hit;
}

PhysicsKitVector3 ToKit(const D3DXVECTOR3& v)
{
    return {v.x, v.y, v.z};
}
} // namespace

CPGameObject* AnsweringObject(CPGameObject* part)
{
    // The part itself is tested first; null comes back only for a null part.
    for (CPRefPtrT<CPGameObject> object = part; object.IsSet(); object = object->GetParent())
        if (Answers(*object))
            return object.Get();
    return part;
}

void PushObject(CPGameObject& object, const D3DXVECTOR3& position, const D3DXVECTOR3& impulse)
{
    if (!std::isfinite(impulse.x) || !std::isfinite(impulse.y) || !std::isfinite(impulse.z))
        return;
    const CPPhysicData* data = object.GetPhysicData();
    if (PhysicsKitRigidBody* body = data != nullptr ? data->GetRigidBody() : nullptr)
        body->ApplyImpulse(ToKit(impulse), ToKit(position));
}

void CollectNearbyObjectsAndCars(CPLevel& level, const D3DXVECTOR3& point, float radius,
                                 CPGameObject::ObjectList& objects)
{
    level.CollectNearbyObjects(point, radius, objects);
    // A negative or non-finite radius skips only the cars; whatever the level's query added stays
    // in the list.
    if (!std::isfinite(radius) || radius < 0.0f)
        return;
    for (const CPRefPtrT<CPVehicle>& car : level.GetOpponents())
    {
        if (car.IsSet() && car->GetBoundsBox().IntersectsSphere(point, radius))
            objects.emplace_back(car.Get());
    }
}

bool CrossShotPath(CPLevel& level, CPRayQuery& query)
{
    bool hit = level.CrossRay(query);
    if (level.HitsCar(query))
        hit = true;
    if (PickEach(level.GetDynamicObjects(), query))
        hit = true;
    if (PickEach(level.GetSecondObjects(), query))
        hit = true;
    // Taken from the final length: origin x 10, direction (1, 0, 0) and length 5 give x 15.
    query.hitPoint = query.origin + query.direction * query.length;
    return hit;
}
