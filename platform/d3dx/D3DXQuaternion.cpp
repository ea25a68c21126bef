/*
 * Quaternion arithmetic and the conversions to and from rotation matrices, all built on one
 * Hamilton product. The public multiplications swap their operands before calling it, so a product
 * reads left to right in the order the rotations are applied. Quaternion results are built in full
 * before they are written, or, in the inverse, what is still needed is read first, so an output
 * may be one of the inputs. Decomposing a matrix strips the scale from its rows and hands what
 * remains to the matrix-to-quaternion conversion.
 */
#include "platform/d3dx/D3DXQuaternion.h"

#include <cmath>

namespace
{
// The plain product a b, which applies b first and then a; callers that promise the opposite order
// pass their operands swapped.
D3DXQUATERNION HamiltonProduct(const D3DXQUATERNION& a, const D3DXQUATERNION& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Below this 1 - cos(angle) the interpolation is linear, as sin(angle) vanishes.
constexpr float kSlerpLinearThreshold = 0.001f;

// The quaternion of a rotation matrix whose largest diagonal element is at
// `axis` (0, 1 or 2), for a trace that is not positive.
D3DXQUATERNION FromDominantDiagonal(const D3DXMATRIX& m, int axis)
{
    // With a trace of zero or less w can be close to 0, so the division uses the axis component
    // instead: s is four times its size. Being the largest of the three, its square is at least
    // 1/4 for a pure rotation, so s is at least 2. A half turn about x has the diagonal 1, -1, -1,
    // which gives s = 4 and (1, 0, 0, 0).
    if (axis == 0)
    {
        const float s = std::sqrt(1.0f + m._11 - m._22 - m._33) * 2.0f;
        return {s / 4.0f, (m._12 + m._21) / s, (m._13 + m._31) / s, (m._23 - m._32) / s};
    }
    if (axis == 1)
    {
        const float s = std::sqrt(1.0f + m._22 - m._11 - m._33) * 2.0f;
        return {(m._12 + m._21) / s, s / 4.0f, (m._23 + m._32) / s, (m._31 - m._13) / s};
    }
    const float s = std::sqrt(1.0f + m._33 - m._11 - m._22) * 2.0f;
    return {(m._13 + m._31) / s, (m._23 + m._32) / s, s / 4.0f, (m._12 - m._21) / s};
}
} // namespace

D3DXQUATERNION& D3DXQUATERNION::operator+=(const D3DXQUATERNION& q)
{
    return *this = *this + q;
}
D3DXQUATERNION& D3DXQUATERNION::operator-=(const D3DXQUATERNION& q)
{
    return *this = *this - q;
}
// Adds q after the rotation already held. The product is complete before the assignment, so q may
// be this same quaternion.
D3DXQUATERNION& D3DXQUATERNION::operator*=(const D3DXQUATERNION& q)
{
    return *this = *this * q;
}
D3DXQUATERNION& D3DXQUATERNION::operator*=(float f)
{
    return *this = *this * f;
}
D3DXQUATERNION& D3DXQUATERNION::operator/=(float f)
{
    return *this = *this / f;
}

D3DXQUATERNION D3DXQUATERNION::operator*(const D3DXQUATERNION& q) const
{
    return HamiltonProduct(q, *this);
}

D3DXQUATERNION* D3DXQuaternionIdentity(D3DXQUATERNION* out)
{
    *out = D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f);
    return out;
}

float D3DXQuaternionDot(const D3DXQUATERNION* q1, const D3DXQUATERNION* q2)
{
    return q1->x * q2->x + q1->y * q2->y + q1->z * q2->z + q1->w * q2->w;
}

float D3DXQuaternionLength(const D3DXQUATERNION* q)
{
    return std::sqrt(D3DXQuaternionDot(q, q));
}

D3DXQUATERNION* D3DXQuaternionNormalize(D3DXQUATERNION* out, const D3DXQUATERNION* q)
{
    const float length = D3DXQuaternionLength(q);
    *out = length == 0.0f ? D3DXQUATERNION() : *q / length;
    return out;
}

D3DXQUATERNION* D3DXQuaternionConjugate(D3DXQUATERNION* out, const D3DXQUATERNION* q)
{
    *out = D3DXQUATERNION(-q->x, -q->y, -q->z, q->w);
    return out;
}

D3DXQUATERNION* D3DXQuaternionInverse(D3DXQUATERNION* out, const D3DXQUATERNION* q)
{
    // Taken before the conjugate is written, as out may be q. Dividing by the square suits any
    // length: (0, 0, 0, 2) gives (0, 0, 0, 2) / 4 = (0, 0, 0, 0.5), and the two multiply to the
    // identity.
    const float lengthSq = D3DXQuaternionDot(q, q);
    if (lengthSq == 0.0f)
        *out = D3DXQUATERNION();
    else
        *out = *D3DXQuaternionConjugate(out, q) / lengthSq;
    return out;
}

D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* out, const D3DXQUATERNION* q1,
                                       const D3DXQUATERNION* q2)
{
    *out = HamiltonProduct(*q2, *q1);
    return out;
}

D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* out, const D3DXVECTOR3* axis,
                                           float angle)
{
    D3DXVECTOR3 n;
    D3DXVec3Normalize(&n, axis);
    // Quaternions carry half the angle: 90 degrees about z gives (0, 0, 0.707, 0.707).
    const float s = std::sin(angle / 2.0f);
    *out = D3DXQUATERNION(n.x * s, n.y * s, n.z * s, std::cos(angle / 2.0f));
    return out;
}

D3DXQUATERNION* D3DXQuaternionRotationYawPitchRoll(D3DXQUATERNION* out, float yaw, float pitch,
                                                   float roll)
{
    const D3DXQUATERNION rollRotation(0.0f, 0.0f, std::sin(roll / 2.0f), std::cos(roll / 2.0f));
    const D3DXQUATERNION pitchRotation(std::sin(pitch / 2.0f), 0.0f, 0.0f, std::cos(pitch / 2.0f));
    const D3DXQUATERNION yawRotation(0.0f, std::sin(yaw / 2.0f), 0.0f, std::cos(yaw / 2.0f));
    *out = rollRotation * pitchRotation * yawRotation;
    return out;
}

D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* out, const D3DXMATRIX* m)
{
    // For a unit quaternion the trace is 4 w w - 1, so s is four times the size of w, and a
    // positive trace keeps it above 2. The identity has trace 3, s = 4 and w = 1. The differences
    // across the diagonal are 4 x w, 4 y w and 4 z w, which s reduces to x, y and z.
    const float trace = m->_11 + m->_22 + m->_33;
    if (trace > 0.0f)
    {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        *out = D3DXQUATERNION((m->_23 - m->_32) / s, (m->_31 - m->_13) / s, (m->_12 - m->_21) / s,
                              s / 4.0f);
    }
    else if (m->_11 >= m->_22 && m->_11 >= m->_33)
        *out = FromDominantDiagonal(*m, 0);
    else if (m->_22 >= m->_33)
        *out = FromDominantDiagonal(*m, 1);
    else
        *out = FromDominantDiagonal(*m, 2);
    return out;
}

D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* out, const D3DXQUATERNION* q1,
                                    const D3DXQUATERNION* q2, float t)
{
    float cosAngle = D3DXQuaternionDot(q1, q2);
    D3DXQUATERNION target = *q2;
    if (cosAngle < 0.0f)
    {
        // A quaternion and its negation are the same rotation, so this changes the path but not
        // the orientation reached at t = 1.
        cosAngle = -cosAngle;
        target = -target;
    }
    float fromWeight = 1.0f - t;
    float toWeight = t;
    // Rounding can lift the dot product of equal unit quaternions just above 1; that lands in the
    // linear case too, so acos gets no value over 1.
    if (1.0f - cosAngle > kSlerpLinearThreshold)
    {
        const float angle = std::acos(cosAngle);
        const float sinAngle = std::sin(angle);
        // At 90 degrees and t = 0.5 both weights are sin 45 / sin 90 = 0.707, which keeps unit
        // length where 0.5 each would shorten the result.
        fromWeight = std::sin(fromWeight * angle) / sinAngle;
        toWeight = std::sin(toWeight * angle) / sinAngle;
    }
    *out = *q1 * fromWeight + target * toWeight;
    return out;
}

D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q)
{
    // q is not normalised here, and another length does not give a pure rotation. A 90 degree turn
    // about z has z w = 0.5, so _12 is 1 and _21 is -1.
    const float xx = q->x * q->x, yy = q->y * q->y, zz = q->z * q->z;
    const float xy = q->x * q->y, xz = q->x * q->z, yz = q->y * q->z;
    const float xw = q->x * q->w, yw = q->y * q->w, zw = q->z * q->w;
    *out = D3DXMATRIX(1.0f - 2.0f * (yy + zz), 2.0f * (xy + zw), 2.0f * (xz - yw), 0.0f,
                      2.0f * (xy - zw), 1.0f - 2.0f * (xx + zz), 2.0f * (yz + xw), 0.0f,
                      2.0f * (xz + yw), 2.0f * (yz - xw), 1.0f - 2.0f * (xx + yy), 0.0f, 0.0f, 0.0f,
                      0.0f, 1.0f);
    return out;
}

HRESULT D3DXMatrixDecompose(D3DXVECTOR3* outScale, D3DXQUATERNION* outRotation,
                            D3DXVECTOR3* outTranslation, const D3DXMATRIX* m)
{
    // Scale x rotation multiplies each rotation row by its own scale, so the row lengths are the
    // scales: (0, 2, 0) yields scale 2 and unit row (0, 1, 0).
    const D3DXVECTOR3 rows[3] = {
        {m->_11, m->_12, m->_13}, {m->_21, m->_22, m->_23}, {m->_31, m->_32, m->_33}};
    const D3DXVECTOR3 scale(D3DXVec3Length(&rows[0]), D3DXVec3Length(&rows[1]),
                            D3DXVec3Length(&rows[2]));
    *outScale = scale;
    *outTranslation = D3DXVECTOR3(m->_41, m->_42, m->_43);
    if (scale.x == 0.0f || scale.y == 0.0f || scale.z == 0.0f)
        return D3DERR_INVALIDCALL;

    D3DXMATRIX rotation;
    D3DXMatrixIdentity(&rotation);
    const float scales[3] = {scale.x, scale.y, scale.z};
    for (int row = 0; row < 3; ++row)
    {
        const D3DXVECTOR3 unitRow = rows[row] / scales[row];
        rotation.m[row][0] = unitRow.x;
        rotation.m[row][1] = unitRow.y;
        rotation.m[row][2] = unitRow.z;
    }
    D3DXQuaternionRotationMatrix(outRotation, &rotation);
    return S_OK;
}
