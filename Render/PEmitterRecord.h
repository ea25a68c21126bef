#pragma once
// One named emitter of the particle manager: where a particle system's
// particles start, how fast and in which cone, and the values that it passes
// through to its particle type. Systems copy the records they name.

#include "platform/d3dx/D3DX9Math.h"

#include <cstdint>
#include <string>

struct CPEmitterRecord
{
    // Passed through to the particle type.
    float firstParameter = 0.0f;
    float secondParameter = 0.0f;
    // Axis of the emission cone; made a unit vector (or left zero) when a
    // system that uses the record is made. A zero axis emits along +z.
    D3DXVECTOR3 direction;
    // Length of the start velocity.
    float speed = 0.0f;
    // Passed through to the particle type.
    D3DXVECTOR3 parameterVector;
    float thirdParameter = 0.0f;
    std::uint8_t flag = 0;
    // Name of the particle type in the manager's types.
    std::string typeName;
    // Full opening of the emission cone in degrees; below 2 emits along the
    // axis.
    std::int32_t coneAngle = 0;
    // Half-range of the random start offset on x, y and z.
    D3DXVECTOR3 spread;
};
