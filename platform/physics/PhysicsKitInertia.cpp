/*
 * Works out the inertia diagonals from full sizes and mass; a box of 1 x 2 x 3 with mass 12 has k
 * = 1 and gives (13, 10, 5).
 */
#include "platform/physics/PhysicsKitInertia.h"

PhysicsKitVector3 PhysicsKitBoxInertiaTensor(float width, float height, float depth, float mass)
{
    const float w2 = width * width;
    const float h2 = height * height;
    const float d2 = depth * depth;
    const float k = mass / 12.0f;
    return {k * (h2 + d2), k * (w2 + d2), k * (w2 + h2)};
}

PhysicsKitVector3 PhysicsKitBoxInertiaTensor(const PhysicsKitVector3& boxSize, float mass)
{
    return PhysicsKitBoxInertiaTensor(boxSize.x, boxSize.y, boxSize.z, mass);
}

PhysicsKitVector3 PhysicsKitCylinderInertiaTensor(float diameter, float height, float mass)
{
    // A quarter of the squared diameter is the squared radius: diameter 2, height 3 and mass 4
    // give r2 = 1 and the result (4, 2, 4).
    const float r2 = diameter * diameter * 0.25f;
    const float across = mass * (3.0f * r2 + height * height) / 12.0f;
    return {across, mass * r2 * 0.5f, across};
}
