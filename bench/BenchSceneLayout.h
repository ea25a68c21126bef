#pragma once

#include "platform/physics/PhysicsKitTypes.h"

#include <cstdint>

// What a physics benchmark scene holds and where, shared by its kit and raw Bullet versions: cars
// on four ray wheels driving along the road, and loose boxes, each placed over the middle of one
// road triangle so that it rests on that triangle alone. Masses have reciprocals that are exact in
// float, so Bullet's gravity force (gravity over the inverse mass) equals the kit's (gravity times
// the mass) to the bit.
struct BenchSceneLayout
{
    static constexpr float kCarMass = 1024.0f;
    static constexpr PhysicsKitVector3 kChassisSize{2.0f, 4.0f, 1.0f};
    static constexpr int32_t kWheelCount = 4;
    static constexpr PhysicsKitVector3 kWheelLine{0.0f, 0.0f, -1.5f};
    static constexpr float kBoxMass = 8.0f;
    static constexpr PhysicsKitVector3 kBoxSize{1.0f, 1.0f, 1.0f};
    static constexpr PhysicsKitVector3 kGravity{0.0f, 0.0f, -9.8f};
    // Friction of every body; the raw scenes give the terrain a friction of 1, so that Bullet's
    // product of frictions equals the kit's mean of its materials' frictions.
    static constexpr float kFriction = 0.5f;
    static constexpr int32_t kMaximumBodies = 1000;

    // Six cars along the left half of the road and 200 boxes dropped from 1 unit onto the right
    // half, two to a quad.
    static BenchSceneLayout CarsAndBoxes();
    // 500 boxes high above the whole road, falling freely for the whole run.
    static BenchSceneLayout BodiesInTheAir();

    PhysicsKitVector3 CarStart(int32_t car) const;
    PhysicsKitVector3 WheelOffset(int32_t wheel) const;
    PhysicsKitVector3 BoxStart(int32_t box) const;

    int32_t carCount = 0;
    int32_t boxCount = 0;
    // Height of the boxes' centres at the start.
    float boxHeight = 0.0f;
    // The quads that boxes are placed over, counted across from the left edge and along from the
    // near end.
    int32_t firstBoxColumn = 0;
    int32_t boxColumns = 0;
    int32_t firstBoxRow = 0;
};
