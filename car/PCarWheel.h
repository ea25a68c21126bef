#pragma once
// One wheel of a car model: its visual (the owner's child "w<i>"), its line
// sensor on the car's rigid body and the state the car's steps keep for it.

#include "core/PWeakRef.h"
#include "platform/d3dx/D3DX9Math.h"

class CPGameObject;
class PhysicsKitSensor;

struct CPCarWheel
{
    // Null when the owner has no such child (or it has ended since).
    CPWeakRef<CPGameObject> object;
    // Owned by the rigid body; valid while the car's controller is on it.
    PhysicsKitSensor* sensor = nullptr;
    D3DXVECTOR3 restPosition;
    D3DXVECTOR3 sensorEnd;
    D3DXVECTOR3 previousSensorEnd;
    bool inContact = false;
    bool inAir = true;
    D3DXVECTOR3 contactPoint;
    float suspensionOffset = 0.0f;
    float rollingSpeed = 0.0f;
    float spinAngle = 0.0f;
    int dustPuffs = 0;
};
