#pragma once
// What the chase camera reads from the car it follows. A game object that the
// camera may follow implements this interface besides deriving from CPObject;
// the camera keeps it as a weak reference, so a car that ends is never read.

#include "platform/d3dx/D3DX9Math.h"

struct CPCameraTargetState
{
    D3DXVECTOR3 position;
    D3DXQUATERNION rotation{0.0f, 0.0f, 0.0f, 1.0f};
    D3DXVECTOR3 velocity;
    float modelSpeed = 0.0f; // the car model's speed
    float slide = 0.0f;      // the car model's slide value
    float steering = 0.0f;   // the car model's steering value
};

class CPCameraTarget
{
public:
    // False when the car has no state to give (no car model yet).
    virtual bool GetCameraTargetState(CPCameraTargetState& state) const = 0;

protected:
    CPCameraTarget() = default;
    CPCameraTarget(const CPCameraTarget&) = default;
    CPCameraTarget& operator=(const CPCameraTarget&) = default;
    ~CPCameraTarget() = default;
};
