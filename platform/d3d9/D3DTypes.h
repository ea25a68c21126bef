#pragma once
// Direct3D base types shared by the device and the D3DX stand-ins.

#include "platform/win32/Win32Types.h"

// A packed colour: alpha, red, green, blue from the high byte down.
using D3DCOLOR = DWORD;

struct D3DVECTOR
{
    float x;
    float y;
    float z;
};

// A row-major 4x4 matrix, reachable by element name (_11.._44) or as m[row][column].
struct D3DMATRIX
{
    union
    {
        struct
        {
            float _11, _12, _13, _14;
            float _21, _22, _23, _24;
            float _31, _32, _33, _34;
            float _41, _42, _43, _44;
        };
        float m[4][4];
    };
};
