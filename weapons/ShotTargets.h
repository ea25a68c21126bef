#pragma once
// Which object a shot's hit concerns. A ray or a neighbour query meets parts
// (a car's body, an enemy's limb); the hurt goes to the object that answers
// for the part: the nearest object, from the part up, that is a car, has a
// weapon component or has a script receiver, else the part itself.

#include "core/PGameObject.h"
#include "platform/d3dx/D3DX9Math.h"

class CPLevel;
class CPRayQuery;

CPGameObject* AnsweringObject(CPGameObject* part);
// Gives the object's rigid body the impulse at the world position; nothing
// without one or for a non-finite impulse.
void PushObject(CPGameObject& object, const D3DXVECTOR3& position, const D3DXVECTOR3& impulse);
// CPLevel::CollectNearbyObjects, then the opponents whose box touches the
// sphere (the level's neighbour query leaves the race's cars out).
void CollectNearbyObjectsAndCars(CPLevel& level, const D3DXVECTOR3& point, float radius,
                                 CPGameObject::ObjectList& objects);
// A shot's path against everything it can hit, wherever the player car is:
// CPLevel::CrossRay (the level's geometry, and its objects only when the ray
// passes near the player car), the cars (CPLevel::HitsCar), then the level's
// dynamic and second objects (scripted enemies, targets). The query keeps the
// nearest hit and its hit point.
bool CrossShotPath(CPLevel& level, CPRayQuery& query);
