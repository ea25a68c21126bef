#pragma once
// One collision shape of a game object's body, or the shape of the whole body:
// a box or a cylinder placed relative to the body's origin, with its mass. A
// plain record, copied by value.

#include "platform/d3dx/D3DX9Math.h"

#include <cstdint>

class PhysicsKitGeometry;

struct CPPhysicGeometry
{
    // Any other kind gives the kit geometry no shape.
    enum Kind : std::int32_t
    {
        kBox = 0,
        kCylinder = 1,
    };

    // Sizes 1 and 3 of a cylinder record.
    static constexpr float kCylinderSideSize = 5.0f;

    std::int32_t kind = kBox;
    // The kit geometry made from this record for the current body; null before.
    PhysicsKitGeometry* kitGeometry = nullptr;
    D3DXVECTOR3 position;
    D3DXQUATERNION rotation{0.0f, 0.0f, 0.0f, 1.0f};
    // Box sizes; a cylinder's height is size 2.
    float size1 = 0.0f;
    float size2 = 0.0f;
    float size3 = 0.0f;
    float diameter = 0.0f;
    // Already divided by the mass scale.
    float mass = 0.0f;
};
