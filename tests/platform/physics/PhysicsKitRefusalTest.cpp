/*
 * Feeds NaN, infinities and zero-length rotations to the physics setters and checks that they
 * answer false, leave a message and alter nothing. For the table of setters, two equal scenes are
 * built, one receives the bad call, and both then run for the same number of steps before their
 * states are compared exactly. Controller setters are tried from within a step, through
 * AttemptingController, so their answers exist only after Scene::Outcome has advanced the
 * simulation. Creating a simulator and advancing it have tests of their own, since there a refusal
 * shows as a null pointer or a step count of zero.
 */
#include "platform/physics/PhysicsKitAnimatedBody.h"
#include "platform/physics/PhysicsKitController.h"
#include "platform/physics/PhysicsKitControllerCallback.h"
#include "platform/physics/PhysicsKitRigidBody.h"
#include "platform/physics/PhysicsKitSensor.h"

#include "tests/platform/physics/PhysicsKitTestSupport.h"
#include "tests/platform/physics/PhysicsKitTestTerrain.h"

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Runs the attempt it is given, if any, inside the simulation step and keeps its answers.
class AttemptingController final : public PhysicsKitControllerCallback
{
public:
    void ControllerCallback(PhysicsKitController& controller, float) override
    {
        // In an untouched scene, and for cases that call their setter directly, no attempt is set
        // and the callback leaves the controller alone.
        if (attempt)
        {
            answers.push_back(attempt(controller));
        }
    }

    std::function<bool(PhysicsKitController&)> attempt;
    std::vector<bool> answers;
};

// A box with a sensor and a controller dropped onto flat terrain next to an animated box.
struct Scene
{
    // The references point at objects the simulator creates, and members are initialised in the
    // order they are declared, so the simulator has to stay the first member.
    Scene()
        : simulator(MakeSimulator(kEarthGravity)), terrain(20.0f, 4, 0.0f),
          body(*simulator->CreateRigidBody()), geometry(AddBox(body, {1.0f, 1.0f, 1.0f})),
          sensor(*body.AddSensor()), animated(*simulator->CreateAnimatedBody())
    {
        terrain.Install(*simulator);
        // Pose and velocity start away from their defaults, so a refused call that resets them
        // instead of keeping them shows up in the outcome.
        body.SetPosition({0.5f, 0.0f, 2.0f});
        body.SetRotation({0.0f, 0.1f, 0.0f, 1.0f});
        body.SetVelocity({1.0f, 0.0f, 0.0f});
        // The simulator is given the address of a member, so a scene has to stay where it was
        // built.
        body.AddController(&controller, 1);
        sensor.SetLineSensor({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -3.0f});
        AddBox(animated, {1.0f, 1.0f, 1.0f});
        animated.SetPosition({3.0f, 0.0f, 0.5f});
        animated.SetRotation({0.0f, 0.0f, 0.2f, 1.0f});
    }

    // Everything the calls under test could change, after the scene has run for a while.
    std::vector<float> Outcome()
    {
        // Stepping comes before reading because a bad force, torque or inertia tensor has no
        // getter in this list or shows only in the motion that follows. It also gives the
        // controller its turn.
        AdvanceSteps(*simulator, 30);
        std::vector<float> values;
        const auto add = [&values](const PhysicsKitVector3& v) {
            values.insert(values.end(), {v.x, v.y, v.z});
        };
        const auto addRotation = [&values](const PhysicsKitQuaternion& q) {
            values.insert(values.end(), {q.x, q.y, q.z, q.w});
        };
        add(body.GetPosition());
        addRotation(body.GetRotation());
        add(body.GetVelocity());
        add(body.GetAngularVelocity());
        values.push_back(body.GetMass());
        add(body.GetInertiaTensor());
        add(geometry.GetSize());
        // The kind is stored as a number so that a refused SetBoxSize or SetCylinder that still
        // switched the shape is noticed.
        values.push_back(static_cast<float>(geometry.GetKind()));
        add(geometry.GetTransform().position);
        add(sensor.GetLinePosition());
        add(sensor.GetLineVector());
        values.push_back(sensor.GetDetectionDepth());
        add(animated.GetPosition());
        addRotation(animated.GetRotation());
        float friction = 0.0f;
        float restitution = 0.0f;
        simulator->GetMaterial(0, friction, restitution);
        values.insert(values.end(), {friction, restitution});
        return values;
    }

    std::unique_ptr<PhysicsKitSimulator> simulator;
    PhysicsKitTestTerrain terrain;
    PhysicsKitRigidBody& body;
    PhysicsKitGeometry& geometry;
    PhysicsKitSensor& sensor;
    PhysicsKitAnimatedBody& animated;
    AttemptingController controller;
    std::vector<bool> answers;
};

struct RefusalCase
{
    // Doubles as the start of the expected message, so it must match the method's name exactly;
    // overloads share one name.
    const char* call;
    // Puts the bad value into one component and keeps the other arguments finite, so the refusal
    // can only be due to that component.
    std::function<void(Scene&, float bad)> attempt;
};

void Answer(Scene& scene, bool answer)
{
    scene.answers.push_back(answer);
}

const RefusalCase kCases[] = {
    {"SetPosition",
     [](Scene& s, float bad) {
         Answer(s, s.body.SetPosition({bad, 0.0f, 0.0f}));
     }},
    {"SetRotation",
     [](Scene& s, float bad) {
         Answer(s, s.body.SetRotation({0.0f, bad, 0.0f, 1.0f}));
     }},
    {"SetPosition",
     [](Scene& s, float bad) {
         Answer(s, s.animated.SetPosition({0.0f, 0.0f, bad}));
     }},
    {"SetRotation",
     [](Scene& s, float bad) {
         Answer(s, s.animated.SetRotation({bad, 0.0f, 0.0f, 1.0f}));
     }},
    {"SetMass", [](Scene& s, float bad) { Answer(s, s.body.SetMass(bad)); }},
    {"SetInertiaTensor",
     [](Scene& s, float bad) {
         Answer(s, s.body.SetInertiaTensor({1.0f, bad, 1.0f}));
     }},
    {"SetVelocity",
     [](Scene& s, float bad) {
         Answer(s, s.body.SetVelocity({bad, 0.0f, 0.0f}));
     }},
    {"SetAngularMomentum",
     [](Scene& s, float bad) {
         Answer(s, s.body.SetAngularMomentum({0.0f, 0.0f, bad}));
     }},
    {"SetForce",
     [](Scene& s, float bad) {
         Answer(s, s.body.SetForce({0.0f, bad, 0.0f}));
     }},
    {"SetForce",
     [](Scene& s, float bad) {
         // Here the force itself is fine and only the point it acts at is bad; both arguments need
         // the check.
         Answer(s, s.body.SetForce({0.0f, 0.0f, 1.0f}, {bad, 0.0f, 0.0f}));
     }},
    {"SetTorque",
     [](Scene& s, float bad) {
         Answer(s, s.body.SetTorque({bad, 0.0f, 0.0f}));
     }},
    {"ApplyImpulse",
     [](Scene& s, float bad) {
         Answer(s, s.body.ApplyImpulse({0.0f, 0.0f, bad}));
     }},
    {"ApplyImpulse",
     [](Scene& s, float bad) {
         Answer(s, s.body.ApplyImpulse({0.0f, 0.0f, 1.0f}, {0.0f, bad, 0.0f}));
     }},
    {"SetBoxSize", [](Scene& s, float bad) { Answer(s, s.geometry.SetBoxSize(bad, 1.0f, 1.0f)); }},
    {"SetBoxSize",
     [](Scene& s, float bad) {
         Answer(s, s.geometry.SetBoxSize({1.0f, 1.0f, bad}));
     }},
    {"SetCylinder", [](Scene& s, float bad) { Answer(s, s.geometry.SetCylinder(1.0f, bad)); }},
    {"SetTransform",
     [](Scene& s, float bad)
     {
         // A default pose with a single bad matrix element, off the diagonal, which a check of the
         // position alone would let through.
         PhysicsKitPose pose;
         pose.rotation.m[1][2] = bad;
         Answer(s, s.geometry.SetTransform(pose));
     }},
    {"SetTransform",
     [](Scene& s, float bad)
     {
         PhysicsKitPose pose;
         pose.position.z = bad;
         Answer(s, s.geometry.SetTransform(pose));
     }},
    {"SetLineSensor",
     [](Scene& s, float bad) {
         Answer(s, s.sensor.SetLineSensor({0.0f, 0.0f, bad}, {0.0f, 0.0f, -3.0f}));
     }},
    {"SetLineSensor",
     [](Scene& s, float bad) {
         Answer(s, s.sensor.SetLineSensor({0.0f, 0.0f, 0.0f}, {0.0f, bad, -3.0f}));
     }},
    {"SetControllerForce",
     [](Scene& s, float bad)
     {
         // The value is captured by copy because the attempt runs later, inside Outcome, when this
         // function's argument is gone.
         s.controller.attempt = [bad](PhysicsKitController& c) {
             return c.SetControllerForce({bad, 0.0f, 0.0f});
         };
     }},
    {"SetControllerTorque",
     [](Scene& s, float bad)
     {
         s.controller.attempt = [bad](PhysicsKitController& c) {
             return c.SetControllerTorque({0.0f, 0.0f, bad});
         };
     }},
    {"SetMaterial", [](Scene& s, float bad) { Answer(s, s.simulator->SetMaterial(0, bad, 0.0f)); }},
    {"SetMaterial", [](Scene& s, float bad) { Answer(s, s.simulator->SetMaterial(0, 0.5f, bad)); }},
};
} // namespace

TEST(PhysicsKitRefusal, ValuesThatAreNotFiniteAreRefusedAndChangeNothing)
{
    for (const RefusalCase& c : kCases)
    {
        for (const float bad : {kNaN, kInfinity, -kInfinity})
        {
            SCOPED_TRACE(std::string(c.call) + " with " + std::to_string(bad));
            Scene untouched;
            Scene refusing;
            c.attempt(refusing, bad);
            // Compared without tolerance. A NaN that slipped into the state fails here too, since
            // NaN is not equal even to itself.
            EXPECT_EQ(refusing.Outcome(), untouched.Outcome());
            // Direct calls answer in the scene, controller calls in the controller; joining the
            // two lists lets one check serve both. The controller's list is filled by the Outcome
            // call above.
            std::vector<bool> answers = refusing.answers;
            answers.insert(answers.end(), refusing.controller.answers.begin(),
                           refusing.controller.answers.end());
            // If the controller were never called, the list would be empty and the comparison with
            // all false would hold for nothing.
            ASSERT_FALSE(answers.empty());
            EXPECT_EQ(answers, std::vector<bool>(answers.size(), false));
            EXPECT_EQ(refusing.simulator->GetLastMessage(),
                      std::string(c.call) + ": refused a value that is not finite.");
        }
    }
}

TEST(PhysicsKitRefusal, ARotationOfZeroLengthIsRefusedAndChangesNothing)
{
    Scene untouched;
    Scene refusing;
    // These four numbers are finite, so the check for finite values does not catch them;
    // normalising them would divide by zero.
    EXPECT_FALSE(refusing.body.SetRotation({0.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_FALSE(refusing.animated.SetRotation({0.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(refusing.simulator->GetLastMessage(),
              "SetRotation: refused a quaternion of zero length.");
    EXPECT_EQ(refusing.Outcome(), untouched.Outcome());
}

TEST(PhysicsKitRefusal, AGravityThatIsNotFiniteGivesNoSimulator)
{
    for (const float bad : {kNaN, kInfinity, -kInfinity})
    {
        // Only one component is bad, so the check has to look at more than the axis along which
        // gravity usually acts.
        EXPECT_EQ(PhysicsKitSimulator::CreateSimulator({}, {0.0f, bad, -9.8f}), nullptr) << bad;
    }
}

TEST(PhysicsKitRefusal, ARefusedFrameTimeLeavesTheKitsMessage)
{
    auto simulator = MakeSimulator(kEarthGravity);
    // NaN compares false with everything, so a plain test for a negative time would let it pass.
    EXPECT_EQ(simulator->Advance(kNaN), 0);
    EXPECT_EQ(simulator->GetLastMessage(),
              "Advance: refused a frame time that is not finite or is negative.");
}
