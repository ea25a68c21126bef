#pragma once
// The physics side of a game object: the description of its body and the
// physics kit's body made from it. Declares what game objects call on it;
// the shapes and the kit bodies come with the physics world.

#include "core/PObject.h"
#include "core/PRefPtr.h"

class CPGameObject;

class CPPhysicData : public CPObject
{
public:
    // Moves the body (the animated one when there is one, else the rigid one);
    // nothing without a body. The owner's own position is not touched.
    virtual void SetPosition(float x, float y, float z) = 0;
    // Rotates the body in the same way.
    virtual void SetRotation(float x, float y, float z, float w) = 0;
    // New physics data for `owner` with this one's shape and collision
    // shapes, without a body.
    virtual CPRefPtrT<CPPhysicData> CopyFor(CPGameObject* owner) const = 0;
};
