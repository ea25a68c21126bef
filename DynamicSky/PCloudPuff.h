#pragma once
// One puff of a cloud: a camera-facing quad around a position of the cloud.

#include "platform/d3dx/D3DX9Math.h"

struct PCloudPuff
{
    // Relative to the cloud, already scaled and rotated.
    D3DXVECTOR3 position;
    int value1 = 0;
    int value2 = 0;
    float value = 0.0f;
    // Index into the cloud's points; -1 when the file names no point of them.
    int point = -1;
    // Half width and half height of the quad, already scaled.
    float width = 0.0f;
    float height = 0.0f;
};
