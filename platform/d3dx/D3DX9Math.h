#pragma once
// The D3DX math library: vectors, matrices, quaternions, planes and colours.

#include "platform/d3dx/D3DXColor.h"
#include "platform/d3dx/D3DXMatrix.h"
#include "platform/d3dx/D3DXPlane.h"
#include "platform/d3dx/D3DXQuaternion.h"
#include "platform/d3dx/D3DXVector.h"

inline constexpr float D3DX_PI = 3.141592654f;

constexpr float D3DXToRadian(float degrees)
{
    return degrees * (D3DX_PI / 180.0f);
}
constexpr float D3DXToDegree(float radians)
{
    return radians * (180.0f / D3DX_PI);
}
