/*
 * Checks bodies that are placed by the caller instead of being moved by forces. Each test builds a
 * simulator, creates an animated body with a box shape, usually adds a rigid body near it,
 * advances a number of steps and compares positions. Together they show that an animated body
 * ignores gravity, supports and pushes rigid bodies, and can be relocated without that jump
 * counting as motion.
 */
#include "platform/physics/PhysicsKitAnimatedBody.h"
#include "platform/physics/PhysicsKitRigidBody.h"

#include "tests/platform/physics/PhysicsKitTestSupport.h"
#include "tests/platform/physics/PhysicsKitTestTerrain.h"

#include <cmath>

TEST(PhysicsKitAnimatedBody, StaysWhereItIsPutWhateverTheGravity)
{
    auto simulator = MakeSimulator(kEarthGravity);
    PhysicsKitTestTerrain terrain(20.0f, 4, 0.0f);
    terrain.Install(*simulator);
    PhysicsKitAnimatedBody& body = *simulator->CreateAnimatedBody();
    AddBox(body, {1.0f, 1.0f, 1.0f});
    // Half the square root of two is the sine and cosine of 45 degrees, so the rotation below is a
    // unit quaternion for a quarter turn about y.
    const float s = std::sqrt(0.5f);
    body.SetPosition({1.0f, 2.0f, -3.0f});
    body.SetRotation({0.0f, s, 0.0f, s});
    AdvanceSteps(*simulator, 30);
    // The tolerance is zero because no step may move the body at all.
    ExpectNear(body.GetPosition(), {1.0f, 2.0f, -3.0f}, 0.0f);
    EXPECT_NEAR(body.GetRotation().y, s, 1e-6f);
    EXPECT_NEAR(body.GetRotation().w, s, 1e-6f);
    // The terrain must not even be queried on behalf of a body it cannot affect.
    EXPECT_EQ(terrain.GetQueryCount(), 0);
}

TEST(PhysicsKitAnimatedBody, HoldsUpRigidBodies)
{
    auto simulator = MakeSimulator(kEarthGravity);
    PhysicsKitAnimatedBody& floor = *simulator->CreateAnimatedBody();
    AddBox(floor, {10.0f, 10.0f, 1.0f});
    PhysicsKitRigidBody& box = *simulator->CreateRigidBody();
    AddBox(box, {1.0f, 1.0f, 1.0f});
    box.SetPosition({0.0f, 0.0f, 3.0f});
    AdvanceSteps(*simulator, 120);
    // The floor is 1 thick and centred on the origin, so its top is at 0.5, and the box centre
    // rests half a box higher, at 1.0.
    EXPECT_NEAR(box.GetPosition().z, 1.0f, 0.02f);
}

TEST(PhysicsKitAnimatedBody, PushesRigidBodiesOutOfItsWay)
{
    auto simulator = MakeSimulator(kEarthGravity);
    PhysicsKitTestTerrain terrain(50.0f, 10, 0.0f);
    terrain.Install(*simulator);
    PhysicsKitAnimatedBody& pusher = *simulator->CreateAnimatedBody();
    AddBox(pusher, {1.0f, 4.0f, 2.0f});
    pusher.SetPosition({-3.0f, 0.0f, 1.0f});
    PhysicsKitRigidBody& box = *simulator->CreateRigidBody();
    AddBox(box, {1.0f, 1.0f, 1.0f});
    box.SetPosition({0.0f, 0.0f, 0.5f});
    // Lets the box settle first, so that any later movement along x comes from the pusher.
    AdvanceSteps(*simulator, 30);
    ASSERT_NEAR(box.GetPosition().x, 0.0f, 1e-3f);
    for (int frame = 1; frame <= 120; ++frame)
    {
        // Moves 0.05 before each step, from -3 to 3 over 120 frames. Contact begins near -1, where
        // the two half widths of 0.5 meet.
        pusher.SetPosition({-3.0f + 0.05f * frame, 0.0f, 1.0f});
        AdvanceSteps(*simulator, 1);
    }
    EXPECT_GT(box.GetPosition().x, 3.0f);
    // Touching boxes have centres 1.0 apart, so this allows an overlap of at most 0.05.
    EXPECT_GE(box.GetPosition().x - pusher.GetPosition().x, 0.95f);
}

// A jump of 50 units taken as movement within one step would hurl the box away. The box staying
// within 0.02 of its resting height shows that the placement gave it no push.
TEST(PhysicsKitAnimatedBody, PlacingItAfterCreationOrActivationPushesNothing)
{
    auto simulator = MakeSimulator(kEarthGravity);
    PhysicsKitAnimatedBody& floor = *simulator->CreateAnimatedBody();
    AddBox(floor, {10.0f, 10.0f, 1.0f});
    floor.SetPosition({0.0f, 0.0f, 50.0f});
    PhysicsKitRigidBody& box = *simulator->CreateRigidBody();
    AddBox(box, {1.0f, 1.0f, 1.0f});
    box.SetPosition({0.0f, 0.0f, 51.0f});
    AdvanceSteps(*simulator, 30);
    ExpectNear(box.GetPosition(), {0.0f, 0.0f, 51.0f}, 0.02f);

    // The floor is inactive while both bodies are moved, and no step runs in between, so
    // reactivation has to start from the new position.
    floor.SetActive(false);
    floor.SetPosition({0.0f, 0.0f, 80.0f});
    box.SetPosition({0.0f, 0.0f, 81.0f});
    floor.SetActive(true);
    AdvanceSteps(*simulator, 30);
    ExpectNear(box.GetPosition(), {0.0f, 0.0f, 81.0f}, 0.02f);
}
