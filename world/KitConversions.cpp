/*
 * Copies vectors and quaternions component by component between the two libraries' types, and
 * builds the kit's rotation matrix from a quaternion of any non-zero length.
 */
#include "world/KitConversions.h"

PhysicsKitVector3 ToKit(const D3DXVECTOR3& vector)
{
    return {vector.x, vector.y, vector.z};
}

PhysicsKitQuaternion ToKit(const D3DXQUATERNION& rotation)
{
    return {rotation.x, rotation.y, rotation.z, rotation.w};
}

D3DXVECTOR3 FromKit(const PhysicsKitVector3& vector)
{
    return {vector.x, vector.y, vector.z};
}

D3DXQUATERNION FromKit(const PhysicsKitQuaternion& rotation)
{
    return {rotation.x, rotation.y, rotation.z, rotation.w};
}

D3DXQUATERNION DividedByLength(const D3DXQUATERNION& rotation)
{
    const float length = D3DXQuaternionLength(&rotation);
    // Dividing the zero quaternion would give NaN; (0, 0, 0, 2) has length 2 and becomes (0, 0, 0,
    // 1).
    if (length <= 0.0f)
        return rotation;
    return {rotation.x / length, rotation.y / length, rotation.z / length, rotation.w / length};
}

PhysicsKitMatrix3 KitRotationOf(const D3DXQUATERNION& rotation)
{
    const D3DXQUATERNION unit = DividedByLength(rotation);
    D3DXQUATERNION conjugate;
    // The conjugate is the inverse rotation only for a unit quaternion, so the division by length
    // must come first.
    D3DXQuaternionConjugate(&conjugate, &unit);
    D3DXMATRIX matrix;
    D3DXMatrixRotationQuaternion(&matrix, &conjugate);
    PhysicsKitMatrix3 kitRotation;
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
            kitRotation.m[row][column] = matrix(row, column);
    }
    return kitRotation;
}
