#pragma once
// A car's forward direction as the tests measure it from outside: its
// rotation applied to (0, -1, 0), the way the car's model faces.

#include "car/PVehicle.h"

inline D3DXVECTOR3 VehicleForward(const CPVehicle& car)
{
    D3DXMATRIX turn;
    D3DXMatrixRotationQuaternion(&turn, &car.GetRotation());
    const D3DXVECTOR3 back(0.0f, -1.0f, 0.0f);
    D3DXVECTOR3 forward;
    D3DXVec3TransformNormal(&forward, &back, &turn);
    return forward;
}
