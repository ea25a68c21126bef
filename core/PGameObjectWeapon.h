#pragma once
// What a game object forwards to its weapon component: every hit, the end of
// its animation and the report frame of the running one. The core layer
// declares it and the weapons layer's component implements it, so the game
// object never reaches up into the weapons classes.

#include "platform/d3dx/D3DX9Math.h"

class CPGameObjectWeapon
{
public:
    virtual void OnHit(const D3DXVECTOR3& point, const D3DXVECTOR3& direction, float amount,
                       bool noEffect, bool oilOnly) = 0;
    virtual void OnAnimationEnd() = 0;
    virtual void Update() = 0;

protected:
    CPGameObjectWeapon() = default;
    CPGameObjectWeapon(const CPGameObjectWeapon&) = default;
    CPGameObjectWeapon& operator=(const CPGameObjectWeapon&) = default;
    ~CPGameObjectWeapon() = default;
};
