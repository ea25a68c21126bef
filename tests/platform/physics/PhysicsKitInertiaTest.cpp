/*
 * Checks the box and cylinder inertia formulas against tables of values worked out by hand.
 */
#include "platform/physics/PhysicsKitInertia.h"

#include "tests/platform/physics/PhysicsKitTestSupport.h"

TEST(PhysicsKitInertia, BoxTensorMatchesHandComputedValues)
{
    struct Case
    {
        PhysicsKitVector3 size;
        float mass;
        PhysicsKitVector3 expected;
    };
    // For size (2, 4, 6) and mass 3 the factor is 3/12, giving 52/4 = 13, 40/4 = 10 and 20/4 = 5.
    // A mass of zero must give a zero tensor.
    const Case cases[] = {
        // m/12 (h^2 + d^2), m/12 (w^2 + d^2), m/12 (w^2 + h^2)
        {{1.0f, 1.0f, 1.0f}, 12.0f, {2.0f, 2.0f, 2.0f}},
        {{2.0f, 4.0f, 6.0f}, 3.0f, {13.0f, 10.0f, 5.0f}},
        {{1.8f, 1.2f, 4.2f}, 1200.0f, {1908.0f, 2088.0f, 468.0f}},
        {{2.0f, 4.0f, 6.0f}, 0.0f, {0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        ExpectNear(PhysicsKitBoxInertiaTensor(c.size, c.mass), c.expected, 1e-3f);
        ExpectNear(PhysicsKitBoxInertiaTensor(c.size.x, c.size.y, c.size.z, c.mass), c.expected,
                   1e-3f);
    }
}

TEST(PhysicsKitInertia, CylinderTensorIsAboutTheYAxis)
{
    struct Case
    {
        float diameter;
        float height;
        float mass;
        PhysicsKitVector3 expected;
    };
    // The input is a diameter: 0.7 means r = 0.35, so the value along y is 20 * 0.1225 / 2 =
    // 1.225. A height of zero leaves a flat disc.
    const Case cases[] = {
        // across: m (3 r^2 + h^2) / 12, along y: m r^2 / 2
        {2.0f, 2.0f, 12.0f, {7.0f, 6.0f, 7.0f}},
        {0.7f, 0.3f, 20.0f, {0.76250f, 1.225f, 0.76250f}},
        {4.0f, 0.0f, 1.0f, {1.0f, 2.0f, 1.0f}},
    };
    for (const Case& c : cases)
    {
        ExpectNear(PhysicsKitCylinderInertiaTensor(c.diameter, c.height, c.mass), c.expected,
                   1e-4f);
    }
}
