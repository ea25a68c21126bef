/*
 * Copies components straight across, with no change of units, axes or quaternion order (x, y, z,
 * w). A pose's rotation must not be the zero quaternion, because Bullet divides by its squared
 * length when it builds the basis.
 */
#pragma once

// Conversions between the kit's value types and Bullet's. Kit-internal: only kit sources include
// this header.

#include "platform/physics/PhysicsKitTypes.h"

#include <LinearMath/btTransform.h>

inline btVector3 ToBullet(const PhysicsKitVector3& v)
{
    return {v.x, v.y, v.z};
}

inline btQuaternion ToBullet(const PhysicsKitQuaternion& q)
{
    return {q.x, q.y, q.z, q.w};
}

inline btMatrix3x3 ToBullet(const PhysicsKitMatrix3& r)
{
    return {r.m[0][0], r.m[0][1], r.m[0][2], r.m[1][0], r.m[1][1],
            r.m[1][2], r.m[2][0], r.m[2][1], r.m[2][2]};
}

inline btTransform ToBullet(const PhysicsKitPose& pose)
{
    return btTransform(ToBullet(pose.rotation), ToBullet(pose.position));
}

inline PhysicsKitVector3 ToKit(const btVector3& v)
{
    return {v.x(), v.y(), v.z()};
}

inline PhysicsKitQuaternion ToKit(const btQuaternion& q)
{
    return {q.x(), q.y(), q.z(), q.w()};
}

inline PhysicsKitMatrix4 ToKitMatrix4(const btTransform& transform)
{
    const btMatrix3x3& basis = transform.getBasis();
    const btVector3& origin = transform.getOrigin();
    PhysicsKitMatrix4 result;
    for (int axis = 0; axis < 3; ++axis)
    {
        for (int component = 0; component < 3; ++component)
        {
            // The indices swap: Bullet keeps the axes in columns, the kit's matrix in rows. A
            // quarter turn about z makes row 0 (0, 1, 0). The fourth column stays as default
            // construction leaves it.
            result.m[axis][component] = basis[component][axis];
        }
    }
    result.m[3][0] = origin.x();
    result.m[3][1] = origin.y();
    result.m[3][2] = origin.z();
    return result;
}
