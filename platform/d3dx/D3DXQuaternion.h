#pragma once
// The D3DX quaternion (x, y, z, w), its functions and the conversions between
// quaternions and matrices. A unit quaternion (axis sin(a/2), cos(a/2)) stands
// for the same rotation as D3DXMatrixRotationAxis (axis, a). Default-
// constructed quaternions are zero. Every function returns its output pointer
// and allows the output to be one of its inputs.

#include "platform/d3dx/D3DXMatrix.h"
#include "platform/win32/DxErrors.h"

struct D3DXQUATERNION
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    D3DXQUATERNION() = default;
    D3DXQUATERNION(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}
    explicit D3DXQUATERNION(const float* values)
        : x(values[0]), y(values[1]), z(values[2]), w(values[3])
    {
    }

    operator float*() { return &x; }
    operator const float*() const { return &x; }

    D3DXQUATERNION& operator+=(const D3DXQUATERNION& q);
    D3DXQUATERNION& operator-=(const D3DXQUATERNION& q);
    D3DXQUATERNION& operator*=(const D3DXQUATERNION& q);
    D3DXQUATERNION& operator*=(float f);
    D3DXQUATERNION& operator/=(float f);

    D3DXQUATERNION operator+() const { return *this; }
    D3DXQUATERNION operator-() const { return {-x, -y, -z, -w}; }
    D3DXQUATERNION operator+(const D3DXQUATERNION& q) const
    {
        return {x + q.x, y + q.y, z + q.z, w + q.w};
    }
    D3DXQUATERNION operator-(const D3DXQUATERNION& q) const
    {
        return {x - q.x, y - q.y, z - q.z, w - q.w};
    }
    // As D3DXQuaternionMultiply (this, q): this rotation, then q.
    D3DXQUATERNION operator*(const D3DXQUATERNION& q) const;
    D3DXQUATERNION operator*(float f) const { return {x * f, y * f, z * f, w * f}; }
    D3DXQUATERNION operator/(float f) const { return {x / f, y / f, z / f, w / f}; }
    friend D3DXQUATERNION operator*(float f, const D3DXQUATERNION& q) { return q * f; }

    bool operator==(const D3DXQUATERNION& q) const
    {
        return x == q.x && y == q.y && z == q.z && w == q.w;
    }
    bool operator!=(const D3DXQUATERNION& q) const { return !(*this == q); }
};

D3DXQUATERNION* D3DXQuaternionIdentity(D3DXQUATERNION* out);
float D3DXQuaternionDot(const D3DXQUATERNION* q1, const D3DXQUATERNION* q2);
float D3DXQuaternionLength(const D3DXQUATERNION* q);
// The zero quaternion stays zero.
D3DXQUATERNION* D3DXQuaternionNormalize(D3DXQUATERNION* out, const D3DXQUATERNION* q);
D3DXQUATERNION* D3DXQuaternionConjugate(D3DXQUATERNION* out, const D3DXQUATERNION* q);
// The conjugate divided by the squared length; the zero quaternion stays zero.
D3DXQUATERNION* D3DXQuaternionInverse(D3DXQUATERNION* out, const D3DXQUATERNION* q);
// The rotation q1 followed by q2 (the Hamilton product q2 q1), the same order
// as D3DXMatrixMultiply.
D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* out, const D3DXQUATERNION* q1,
                                       const D3DXQUATERNION* q2);
// Rotation about an axis of any length (normalised here).
D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* out, const D3DXVECTOR3* axis,
                                           float angle);
// Roll about z first, then pitch about x, then yaw about y.
D3DXQUATERNION* D3DXQuaternionRotationYawPitchRoll(D3DXQUATERNION* out, float yaw, float pitch,
                                                   float roll);
// The rotation of the matrix's upper 3x3 part, which must be a pure rotation.
D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* out, const D3DXMATRIX* m);
// Spherical interpolation from q1 (t = 0) to q2 (t = 1) along the shorter arc:
// q2 is negated first when the two lie more than 90 degrees apart in 4D.
// Nearly equal quaternions are interpolated linearly.
D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* out, const D3DXQUATERNION* q1,
                                    const D3DXQUATERNION* q2, float t);

// The rotation matrix of a unit quaternion.
D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q);
// Splits scale x rotation x translation into its three parts. A zero scale on
// any axis returns D3DERR_INVALIDCALL with only the scale and the translation
// written. Mirroring matrices are not detected.
HRESULT D3DXMatrixDecompose(D3DXVECTOR3* outScale, D3DXQUATERNION* outRotation,
                            D3DXVECTOR3* outTranslation, const D3DXMATRIX* m);
