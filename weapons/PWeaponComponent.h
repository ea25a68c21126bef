#pragma once
// A scripted enemy's attack, injury and death logic, attached to its game
// object, which forwards hits and animation events to it. Declares what game
// objects call; the logic comes with the weapons.

#include "platform/d3dx/D3DX9Math.h"

class CPWeaponComponent
{
public:
    virtual ~CPWeaponComponent() = default;

    // A play-once animation of the owner ended.
    virtual void OnAnimationEnd() = 0;
    // The running animation reached its report frame.
    virtual void Update() = 0;
    // The owner was hit at `point` from `direction`.
    virtual void OnHit(const D3DXVECTOR3& point, const D3DXVECTOR3& direction, float amount,
                       bool noEffect, bool oilOnly) = 0;
};
