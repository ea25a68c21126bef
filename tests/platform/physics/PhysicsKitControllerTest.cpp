/*
 * Checks when controllers attached to a rigid body run and what their forces do. A recording
 * callback notes the test's own step number on each call and then runs an optional function, which
 * can apply forces or sample the body. The tests advance the simulator one or more internal steps
 * and compare the recorded calls, velocities and positions with the expected ones.
 */
#include "platform/physics/PhysicsKitController.h"
#include "platform/physics/PhysicsKitControllerCallback.h"
#include "platform/physics/PhysicsKitRigidBody.h"

#include "tests/platform/physics/PhysicsKitTestSupport.h"

#include <functional>
#include <vector>

namespace
{
// Calls a function on every controller step and counts the steps it saw.
class RecordingController final : public PhysicsKitControllerCallback
{
public:
    // The default function does nothing, for tests that only need to know when the controller ran.
    explicit RecordingController(std::function<void(PhysicsKitController&, float)> onStep =
                                     [](PhysicsKitController&, float) {})
        : m_OnStep(std::move(onStep))
    {
    }

    void ControllerCallback(PhysicsKitController& controller, float timeStep) override
    {
        // Reads the counter through the pointer without a check, so stepCounter must be set before
        // the first step, even in tests that ignore the numbers.
        calls.push_back(*stepCounter);
        lastTimeStep = timeStep;
        lastBody = &controller.GetRigidBody();
        m_OnStep(controller, timeStep);
    }

    // Points at a variable of the test, which has to outlive the stepping. The recorder reads it
    // but does not change it.
    const int* stepCounter = nullptr;
    std::vector<int> calls;
    float lastTimeStep = 0.0f;
    PhysicsKitRigidBody* lastBody = nullptr;

private:
    std::function<void(PhysicsKitController&, float)> m_OnStep;
};
} // namespace

// The controller runs on the first step and then once per period, so a period of 3 gives steps 1,
// 4 and 7. A period of 0 behaves like 1.
TEST(PhysicsKitController, RunsOncePerPeriodOfInternalSteps)
{
    struct Case
    {
        int32_t period;
        std::vector<int> steps;
    };
    const Case cases[] = {
        {0, {1, 2, 3, 4, 5, 6, 7}},
        {1, {1, 2, 3, 4, 5, 6, 7}},
        {2, {1, 3, 5, 7}},
        {3, {1, 4, 7}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.period);
        auto simulator = MakeSimulator(kEarthGravity);
        PhysicsKitRigidBody& body = *simulator->CreateRigidBody();
        int step = 0;
        RecordingController recorder;
        recorder.stepCounter = &step;
        PhysicsKitController* controller = body.AddController(&recorder, c.period);
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->GetPeriod(), c.period);
        // Loops over the outer variable on purpose, because the recorder reads the current step
        // number from it.
        for (step = 1; step <= 7; ++step)
        {
            ASSERT_EQ(simulator->Advance(PhysicsKitSimulator::kStepTime), 1);
        }
        EXPECT_EQ(recorder.calls, c.steps);
        EXPECT_FLOAT_EQ(recorder.lastTimeStep, PhysicsKitSimulator::kStepTime);
        EXPECT_EQ(recorder.lastBody, &body);
    }
}

// The step number stays 0 throughout, so only the number of calls tells that each of the three
// internal steps ran the controller.
TEST(PhysicsKitController, OneAdvanceOfSeveralStepsRunsTheControllerInEach)
{
    auto simulator = MakeSimulator(kEarthGravity);
    PhysicsKitRigidBody& body = *simulator->CreateRigidBody();
    int step = 0;
    RecordingController recorder;
    recorder.stepCounter = &step;
    body.AddController(&recorder, 1);
    EXPECT_EQ(simulator->Advance(PhysicsKitSimulator::kStepTime * 3.0f), 3);
    EXPECT_EQ(recorder.calls.size(), 3u);
}

// The force is set in step 1 alone. It yields a speed of 2 / 2 = 1 and a spin of 3 / 1 = 3, and
// both must stay the same over the nine steps that follow.
TEST(PhysicsKitController, ControllerForceActsInItsStepOnly)
{
    auto simulator = MakeSimulator(kNoGravity);
    PhysicsKitRigidBody& body = *simulator->CreateRigidBody();
    body.SetMass(2.0f);
    body.SetInertiaTensor({1.0f, 1.0f, 1.0f});
    int step = 0;
    RecordingController recorder(
        [&step](PhysicsKitController& controller, float timeStep)
        {
            if (step == 1)
            {
                // Impulse of F dt = (2, 0, 0) on mass 2, and of T dt = (0, 0, 3) on inertia 1.
                controller.SetControllerForce({2.0f / timeStep, 0.0f, 0.0f});
                controller.SetControllerTorque({0.0f, 0.0f, 3.0f / timeStep});
            }
        });
    recorder.stepCounter = &step;
    PhysicsKitController& controller = *body.AddController(&recorder, 1);
    step = 1;
    ASSERT_EQ(simulator->Advance(PhysicsKitSimulator::kStepTime), 1);
    ExpectNear(body.GetVelocity(), {1.0f, 0.0f, 0.0f}, 1e-5f);
    ExpectNear(body.GetAngularVelocity(), {0.0f, 0.0f, 3.0f}, 1e-4f);
    // The force already reads as zero after the step, so it has to be set again in each step where
    // it should act.
    ExpectNear(controller.GetControllerForce(), {0.0f, 0.0f, 0.0f}, 0.0f);
    for (step = 2; step <= 10; ++step)
    {
        ASSERT_EQ(simulator->Advance(PhysicsKitSimulator::kStepTime), 1);
    }
    ExpectNear(body.GetVelocity(), {1.0f, 0.0f, 0.0f}, 1e-5f);
    ExpectNear(body.GetAngularVelocity(), {0.0f, 0.0f, 3.0f}, 1e-4f);
}

// At a speed of 60 the body moves 1 unit per step. The controller sees 0, 1 and 2; if it ran after
// the integration, it would see 1, 2 and 3.
TEST(PhysicsKitController, ControllerSeesThePoseBeforeTheStepIntegrates)
{
    auto simulator = MakeSimulator(kNoGravity);
    PhysicsKitRigidBody& body = *simulator->CreateRigidBody();
    body.SetVelocity({60.0f, 0.0f, 0.0f});
    std::vector<float> seen;
    int step = 0;
    RecordingController recorder([&](PhysicsKitController& controller, float)
                                 { seen.push_back(controller.GetRigidBody().GetPosition().x); });
    recorder.stepCounter = &step;
    body.AddController(&recorder, 1);
    AdvanceSteps(*simulator, 3);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_NEAR(seen[0], 0.0f, 1e-5f);
    EXPECT_NEAR(seen[1], 1.0f, 1e-5f);
    EXPECT_NEAR(seen[2], 2.0f, 1e-5f);
}

// Five steps while inactive give no calls, and two steps after reactivation give exactly two, so
// the missed ones are not made up for.
TEST(PhysicsKitController, InactiveBodiesRunNoControllers)
{
    auto simulator = MakeSimulator(kEarthGravity);
    PhysicsKitRigidBody& body = *simulator->CreateRigidBody();
    int step = 0;
    RecordingController recorder;
    recorder.stepCounter = &step;
    body.AddController(&recorder, 1);
    body.SetActive(false);
    AdvanceSteps(*simulator, 5);
    EXPECT_TRUE(recorder.calls.empty());
    body.SetActive(true);
    AdvanceSteps(*simulator, 2);
    EXPECT_EQ(recorder.calls.size(), 2u);
}
