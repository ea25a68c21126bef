#pragma once
// The D3DX 4x4 matrix, its functions and the vector transforms.
//
// Conventions: a point is a row vector transformed as v' = v M, so the
// translation sits in the fourth row (_41, _42, _43) and D3DXMatrixMultiply
// (M1, M2) applies M1 first. The view and projection helpers are the
// left-handed ones. Unlike the original, a default-constructed matrix is zero
// (not uninitialised). Every function returns its output pointer (or null where
// stated) and allows the output to be one of its inputs.

#include "platform/d3dx/D3DXPlane.h"
#include "platform/d3dx/D3DXVector.h"

struct D3DXMATRIX : public D3DMATRIX
{
    D3DXMATRIX() : D3DMATRIX{} {}
    D3DXMATRIX(const D3DMATRIX& matrix) : D3DMATRIX(matrix) {}
    explicit D3DXMATRIX(const float* values);
    D3DXMATRIX(float f11, float f12, float f13, float f14, float f21, float f22, float f23,
               float f24, float f31, float f32, float f33, float f34, float f41, float f42,
               float f43, float f44);

    float& operator()(UINT row, UINT column) { return m[row][column]; }
    float operator()(UINT row, UINT column) const { return m[row][column]; }

    operator float*() { return &m[0][0]; }
    operator const float*() const { return &m[0][0]; }

    D3DXMATRIX& operator*=(const D3DXMATRIX& matrix);
    D3DXMATRIX& operator+=(const D3DXMATRIX& matrix);
    D3DXMATRIX& operator-=(const D3DXMATRIX& matrix);
    D3DXMATRIX& operator*=(float f);
    D3DXMATRIX& operator/=(float f);

    D3DXMATRIX operator+() const { return *this; }
    D3DXMATRIX operator-() const;
    D3DXMATRIX operator*(const D3DXMATRIX& matrix) const;
    D3DXMATRIX operator+(const D3DXMATRIX& matrix) const;
    D3DXMATRIX operator-(const D3DXMATRIX& matrix) const;
    D3DXMATRIX operator*(float f) const;
    D3DXMATRIX operator/(float f) const;
    friend D3DXMATRIX operator*(float f, const D3DXMATRIX& matrix) { return matrix * f; }

    bool operator==(const D3DXMATRIX& matrix) const;
    bool operator!=(const D3DXMATRIX& matrix) const { return !(*this == matrix); }
};

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out);
// True only for the exact identity.
bool D3DXMatrixIsIdentity(const D3DXMATRIX* m);
// M1 M2: transforms by M1, then by M2.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* m1, const D3DXMATRIX* m2);
D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m);
// The inverse, and the determinant when `determinant` is not null (written
// also for a singular matrix). A singular matrix (determinant 0, or not a
// finite number) returns null and leaves the output untouched.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m);

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z);
D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz);
// Rotations by an angle in radians: about x turns y towards z, about y turns z
// towards x, about z turns x towards y.
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle);
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle);
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle);
// Rotation about an axis of any length (normalised here).
D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, float angle);
// Roll about z first, then pitch about x, then yaw about y.
D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, float yaw, float pitch, float roll);

D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up);
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovY, float aspect, float zNear,
                                       float zFar);
D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float width, float height, float zNear, float zFar);
D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* out, float left, float right, float bottom,
                                       float top, float zNear, float zFar);
// Flattens geometry onto the plane along the light: a directional light has
// w = 0 (its xyz points towards the light), a point light w = 1. The plane is
// normalised first. With P the plane and L the light, the matrix is
// (P . L) I - P L: a point on the plane stays where it is, and a point in front
// of the plane keeps a positive w for a light in front of the plane.
D3DXMATRIX* D3DXMatrixShadow(D3DXMATRIX* out, const D3DXVECTOR4* light, const D3DXPLANE* plane);

// (x, y, z, 1) M with x, y and z divided by the resulting w. When that w is 0
// the point has no finite image; it is then returned undivided.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);
// (x, y, z, 0) M: a direction, untouched by the translation.
D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);
// (x, y, z, 1) M with w kept.
D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);
D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m);
// D3DXVec3TransformCoord over `count` points; the strides are in bytes, so the
// points may sit inside larger records.
D3DXVECTOR3* D3DXVec3TransformCoordArray(D3DXVECTOR3* out, UINT outStride, const D3DXVECTOR3* v,
                                         UINT vStride, const D3DXMATRIX* m, UINT count);
