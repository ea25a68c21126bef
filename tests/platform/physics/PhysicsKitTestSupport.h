/*
 * Shared helpers for the physics tests: gravity constants with z pointing up, creation of a
 * simulator and boxes, stepping, and vector comparison.
 */
#pragma once

#include "platform/physics/PhysicsKitBody.h"
#include "platform/physics/PhysicsKitGeometry.h"
#include "platform/physics/PhysicsKitSimulator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

inline constexpr PhysicsKitVector3 kEarthGravity{0.0f, 0.0f, -9.8f};
inline constexpr PhysicsKitVector3 kNoGravity{0.0f, 0.0f, 0.0f};

inline std::unique_ptr<PhysicsKitSimulator> MakeSimulator(const PhysicsKitVector3& gravity)
{
    return PhysicsKitSimulator::CreateSimulator(PhysicsKitSizeInfo{}, gravity);
}

/* The body must have a geometry left in its pool, as the result is used unchecked. The bounds are
   updated last, once the size is set. */
inline PhysicsKitGeometry& AddBox(PhysicsKitBody& body, const PhysicsKitVector3& size,
                                  int32_t material = 0)
{
    PhysicsKitGeometry& geometry = *body.AddGeometry();
    geometry.SetBoxSize(size);
    geometry.SetMaterialIndex(material);
    body.UpdateBoundingInfo();
    return geometry;
}

/* Each frame must run exactly one step. A failed assert leaves only this helper, so the calling
   test goes on. */
inline void AdvanceSteps(PhysicsKitSimulator& simulator, int32_t steps)
{
    for (int32_t step = 0; step < steps; ++step)
    {
        ASSERT_EQ(simulator.Advance(PhysicsKitSimulator::kStepTime), 1);
    }
}

inline float Length(const PhysicsKitVector3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

/* The tolerance applies to each component separately; 0 demands equal values. */
inline void ExpectNear(const PhysicsKitVector3& actual, const PhysicsKitVector3& expected,
                       float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
