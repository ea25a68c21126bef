#pragma once
// What the physics world's collision response needs of a car: it flags the
// car's contact, dents its body, reads its velocity and asks whether the
// camera follows it (for the "slam" sound). The physics layer declares it
// and the car game object implements it, so the collision response never
// reaches up into the game's car or level classes; the world finds a body's
// car by the game object AddObject gave the body.

#include "platform/d3dx/D3DX9Math.h"

class CPCollisionCar
{
public:
    virtual void SetContact(bool contact) = 0;
    virtual void Deform(const D3DXVECTOR3& point, const D3DXVECTOR3& direction, float strength) = 0;
    virtual D3DXVECTOR3 GetVelocity() const = 0;
    virtual bool IsFollowedByCamera() const = 0;

protected:
    CPCollisionCar() = default;
    CPCollisionCar(const CPCollisionCar&) = default;
    CPCollisionCar& operator=(const CPCollisionCar&) = default;
    ~CPCollisionCar() = default;
};
