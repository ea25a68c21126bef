/*
 * Tests kit values for infinity and NaN one component at a time. The larger types come down to the
 * float overload, so a single bad component fails the whole value.
 */
#include "platform/physics/PhysicsKitFiniteValues.h"

#include <algorithm>
#include <cmath>
#include <iterator>

bool IsFinite(float value)
{
    return std::isfinite(value);
}

bool IsFinite(const PhysicsKitVector3& vector)
{
    return IsFinite(vector.x) && IsFinite(vector.y) && IsFinite(vector.z);
}

bool IsFinite(const PhysicsKitQuaternion& rotation)
{
    return IsFinite(rotation.x) && IsFinite(rotation.y) && IsFinite(rotation.z) &&
           IsFinite(rotation.w);
}

bool IsFinite(const PhysicsKitMatrix3& rotation)
{
    // Each element of m is a row, taken by reference to keep its length of three.
    return std::all_of(std::begin(rotation.m), std::end(rotation.m),
                       [](const float(&row)[3])
                       { return IsFinite(row[0]) && IsFinite(row[1]) && IsFinite(row[2]); });
}

bool IsFinite(const PhysicsKitPose& pose)
{
    return IsFinite(pose.rotation) && IsFinite(pose.position);
}
