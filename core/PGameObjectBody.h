#pragma once
// What a game object needs of its physics data: moving and turning the body
// with the object, and a copy for a copied object. The core layer declares it
// and the physics layer's data implements it, so the game object never
// reaches up into the physics classes.

#include "core/PObject.h"
#include "core/PRefPtr.h"

class CPGameObject;
class CPPhysicData;

class CPGameObjectBody : public CPObject
{
public:
    // These data as the physics layer's class.
    virtual CPPhysicData* AsPhysicData() = 0;
    virtual void SetPosition(float x, float y, float z) = 0;
    virtual void SetRotation(float x, float y, float z, float w) = 0;
    // New data for `owner` with these data's shapes, without a body.
    virtual CPRefPtrT<CPGameObjectBody> CopyBodyFor(CPGameObject* owner) const = 0;
};
