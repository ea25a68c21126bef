#pragma once
// Conversions between the engine's D3DX vectors and quaternions and the
// physics kit's value types.

#include "platform/d3dx/D3DX9Math.h"
#include "platform/physics/PhysicsKitTypes.h"

PhysicsKitVector3 ToKit(const D3DXVECTOR3& vector);
PhysicsKitQuaternion ToKit(const D3DXQUATERNION& rotation);
D3DXVECTOR3 FromKit(const PhysicsKitVector3& vector);
D3DXQUATERNION FromKit(const PhysicsKitQuaternion& rotation);

// The quaternion divided by its length; a zero quaternion comes back as it is.
D3DXQUATERNION DividedByLength(const D3DXQUATERNION& rotation);

// The kit's shape rotation that turns a shape by `rotation`. D3DX matrices take
// row vectors and the kit's take column vectors, so the D3DX matrix of the
// conjugate, read as the kit's matrix, is the rotation itself.
PhysicsKitMatrix3 KitRotationOf(const D3DXQUATERNION& rotation);
