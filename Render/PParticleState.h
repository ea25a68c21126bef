#pragma once
// A flying particle as the object its hits are reported to sees it: where it
// is, where it was one update before, its size and its age in seconds. A
// receiver that sets the age to kEndedAge ends the particle.

#include "platform/d3dx/D3DX9Math.h"

struct CPParticleState
{
    static constexpr float kEndedAge = 1000.0f;

    D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 previousPosition{0.0f, 0.0f, 0.0f};
    float size = 0.0f;
    float age = 0.0f;
};
