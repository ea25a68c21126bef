/*
 * Drives a camera that follows a car through car states set by hand and checks the views that come
 * out. The shared fixture owns the camera and a stub car whose state a test edits directly. Follow
 * reads that state, and Update then moves the distance, the yaw and both views on by one frame.
 * Many tests run the pair through Tick, which pins the smoothed yaw in between so that the
 * expected eye can be worked out on paper. Other tests cover refused and extreme input, the
 * lifetimes of the target and the tree, view slots and the reading of settings.
 */
#include "level/PCamera.h"

#include "core/Globals.h"
#include "tests/support/CarDescriptionBuilder.h"
#include "tests/support/RenderTestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{

constexpr float kPi = 3.1415927f;
// NaN compares false with any number, so a plain range check can let it through. The tests feed it
// in where a camera has to reject it or keep it out of its views.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kTolerance = 1e-4f;

// A car the camera can follow, with a state the test sets.
class FollowedCar : public CPObject, public CPCameraTarget
{
public:
    unsigned int GetInstanceSize() const override { return sizeof(FollowedCar); }
    std::string GetTypeName() const override { return "FollowedCar"; }
    // The state is copied out even when hasState is false, so the return value alone tells the
    // caller whether it may be used.
    bool GetCameraTargetState(CPCameraTargetState& out) const override
    {
        out = state;
        return hasState;
    }

    CPCameraTargetState state;
    bool hasState = true;
};

// An object that is no camera target.
class PlainObject : public CPObject
{
public:
    unsigned int GetInstanceSize() const override { return sizeof(PlainObject); }
    std::string GetTypeName() const override { return "PlainObject"; }
};

// A rotation about z that turns the car's forward (0, -1, 0) to the heading.
D3DXQUATERNION HeadingRotation(float heading)
{
    // The forward (0, -1, 0) lies at an angle of -pi / 2, so a quarter turn is added to reach the
    // heading. For heading 0 the car turns by pi / 2 and its forward becomes (1, 0, 0). The
    // quaternion takes half of that angle.
    const float angle = heading + kPi / 2.0f;
    return {0.0f, 0.0f, std::sin(angle / 2.0f), std::cos(angle / 2.0f)};
}

void ExpectVector(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, kTolerance);
    EXPECT_NEAR(actual.y, expected.y, kTolerance);
    EXPECT_NEAR(actual.z, expected.z, kTolerance);
}

bool IsFiniteMatrix(const D3DXMATRIX& m)
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            if (!std::isfinite(m.m[row][column]))
                return false;
    return true;
}

// The matrices are checked as well as the vectors, because finite vectors can still give a broken
// matrix: with the eye exactly on the target there is no direction to normalise.
bool IsFiniteView(const CPPerspectiveCamera& view)
{
    for (const D3DXVECTOR3& v : {view.GetEye(), view.GetTarget(), view.GetUp()})
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
            return false;
    return IsFiniteMatrix(view.GetViewMatrix()) && IsFiniteMatrix(view.GetViewProjectionMatrix());
}

// The camera is declared before the car, so at the end of a test the car is destroyed first and
// the camera has to outlive its target.
class CameraTest : public testing::Test
{
protected:
    CameraTest()
    {
        CPCameraSettings settings;
        // The three modes get different distances and heights, so a test that lands in the wrong
        // mode sees a different eye.
        settings.main = {10.0f, 2.0f, 0.0f, 0.0f, 0.0f, 0.0f, 50.0f};
        settings.second = {6.0f, 3.0f, 30.0f, 0.0f, 0.0f, 0.0f, 60.0f};
        settings.third.distance = 1.5f;
        settings.third.height = 0.8f;
        camera->SetSettings(settings);
        car->state.position = {100.0f, 50.0f, 0.0f};
        // This is an EXPECT because the fatal ASSERT macros cannot be used in a constructor.
        EXPECT_TRUE(camera->SetTarget(car.get()));
    }
    // The frame time is a global and outlives the fixture, so it goes back to zero for the tests
    // that run afterwards.
    ~CameraTest() override { g_FrameTime = 0.0f; }

    // One tick of a car driving behind the camera's fixed smoothed yaw, so
    // the eye follows from the formulas alone.
    void Tick(float frameTime = 0.1f)
    {
        // A fatal failure here returns from Tick only; the test that called it carries on.
        ASSERT_TRUE(camera->Follow(CPCameraFollowInputs()));
        // The yaw is pinned after Follow and right before Update, which would otherwise ease it on
        // from where the last tick left it. An angle of 3 pi / 2 points along -y, the forward of
        // an unrotated car.
        camera->SetSmoothedYaw(3.0f * kPi / 2.0f);
        CPCameraFrame frame;
        frame.frameTime = frameTime;
        camera->Update(frame);
    }

    std::unique_ptr<CPCamera> camera = std::make_unique<CPCamera>();
    std::unique_ptr<FollowedCar> car = std::make_unique<FollowedCar>();
};

struct ModeCase
{
    int mode;
    D3DXVECTOR3 eye;
    D3DXVECTOR3 target;
    D3DXVECTOR3 up;
};

// The fixture takes its parameter through WithParamInterface because CameraTest already derives
// from testing::Test; TestWithParam would bring in that base a second time.
class CameraModeTest : public CameraTest, public testing::WithParamInterface<ModeCase>
{
};

// The car at (100, 50, 0) heading along -y; the smoothed yaw 3 pi / 2.
// Mode 0: distance 10, height 2, pitch 0: the eye 10 behind the car (+y) at
// height 2, upright.
// Mode 1: distance 6, height 3, pitch 30 degrees: 6 sin 60 behind, 6 cos 60
// up, the up vector leaning 30 degrees forward.
// Mode 0 looks one unit towards the pivot, level with the eye; mode 1, its
// eye raised above the pivot, looks one unit down at the pivot.
// Mode 2: the eye 1.5 ahead and 0.8 up, looking one unit ahead.
INSTANTIATE_TEST_SUITE_P(
    Modes, CameraModeTest,
    testing::Values(ModeCase{0, {100.0f, 60.0f, 2.0f}, {100.0f, 59.0f, 2.0f}, {0.0f, 0.0f, 1.0f}},
                    ModeCase{1,
                             {100.0f, 55.196152f, 6.0f},
                             {100.0f, 54.330127f, 5.5f},
                             {0.0f, -0.5f, 0.8660254f}},
                    ModeCase{2, {100.0f, 48.5f, 0.8f}, {100.0f, 47.5f, 0.8f}, {0.0f, 0.0f, 1.0f}}));

TEST_P(CameraModeTest, BothViewsTakeTheHandComputedEye)
{
    ASSERT_TRUE(camera->SetMode(GetParam().mode));
    Tick();
    for (const CPPerspectiveCamera* view : {&camera->GetMainView(), &camera->GetSecondView()})
    {
        ExpectVector(view->GetEye(), GetParam().eye);
        // In mode 1 the line from the eye to the pivot at height 3 is (0, -5.196, -3), which is 6
        // long. One unit along it is (0, -0.866, -0.5), so the target lands at y 54.330 and z 5.5.
        ExpectVector(view->GetTarget(), GetParam().target);
        ExpectVector(view->GetUp(), GetParam().up);
        EXPECT_TRUE(IsFiniteView(*view));
    }
    EXPECT_EQ(camera->IsThirdView(), GetParam().mode == 2);
}

TEST_F(CameraTest, ModesOutsideTheThreeAreRefused)
{
    // A mode other than 0 is chosen first, so a refused call that reset the mode to 0 would show.
    ASSERT_TRUE(camera->SetMode(1));
    EXPECT_FALSE(camera->SetMode(3));
    EXPECT_FALSE(camera->SetMode(-1));
    EXPECT_EQ(camera->GetMode(), 1);
}

TEST_F(CameraTest, ALevelCarGivesNoPitchOffset)
{
    camera->SetMode(0);
    // Turning about z alone keeps the car level, so an offset here could only come from the
    // heading leaking into the pitch.
    car->state.rotation = HeadingRotation(0.7f);
    for (int i = 0; i < 50; ++i)
        Tick();
    EXPECT_NEAR(camera->GetPitchOffset(), 0.0f, kTolerance);
}

TEST_F(CameraTest, ANoseUpCarTiltsThePitchOffsetNegative)
{
    camera->SetMode(0);
    // Forward (0, -1, 0) turned up by 0.2 about x.
    car->state.rotation = {-std::sin(0.1f), 0.0f, 0.0f, std::cos(0.1f)};
    for (int i = 0; i < 100; ++i)
        Tick();
    // The sign is the reverse of the car's own tilt: nose up by 0.2 gives -0.2. A hundred ticks
    // give the offset time to settle, and the wider tolerance allows for a small remainder.
    EXPECT_NEAR(camera->GetPitchOffset(), -0.2f, 1e-3f);
}

TEST_F(CameraTest, TheHeadingOfTheCarIsItsForwardAngle)
{
    car->state.rotation = HeadingRotation(2.0f);
    camera->SetMode(0);
    // The yaw is already right before the first Follow, so SetMode reads the car itself. That is
    // why the rotation is set before the mode here.
    EXPECT_NEAR(camera->GetYaw(), 2.0f, kTolerance);
    ASSERT_TRUE(camera->Follow(CPCameraFollowInputs()));
    EXPECT_NEAR(camera->GetCarHeading(), 2.0f, kTolerance);
    EXPECT_NEAR(camera->GetHeadingInput(), 2.0f, kTolerance);
}

TEST_F(CameraTest, FacingChoiceTurnsTheHeadingInputHalfWayRound)
{
    camera->SetMode(0);
    car->state.rotation = HeadingRotation(1.0f);
    CPCameraFollowInputs inputs;
    inputs.automaticChoice = 2;
    ASSERT_TRUE(camera->Follow(inputs));
    // Half a turn back from 1 is about -2.14. A full turn is added to that, so the input comes out
    // as about 4.14 and not as the equal angle below zero.
    EXPECT_NEAR(camera->GetHeadingInput(), 1.0f - kPi + 2.0f * kPi, kTolerance);
}

TEST_F(CameraTest, ALongFrameCountsAsATenthOfASecond)
{
    camera->SetDistance(10.0f);
    // The first call leaves the camera at 10 and the second only moves the goal. A tenth of a
    // second covers a fifth of the gap of 10, which gives 12; half a second at that rate would
    // close the gap and give 20.
    camera->SetDistance(20.0f);
    CPCameraFrame frame;
    frame.frameTime = 0.5f;
    camera->Update(frame);
    EXPECT_NEAR(camera->GetDistance(), 12.0f, kTolerance);
}

TEST_F(CameraTest, DistanceAndFieldOfViewConvergeOnTheirTargets)
{
    camera->SetMode(0);
    camera->SetDistance(10.0f);
    CPCameraSettings settings = camera->GetSettings();
    settings.main.distance = 25.0f;
    // The distance is set to 10 before the settings change, so 25 acts as a goal and not as the
    // current value. The first tick covers a fifth of the gap of 15 and reaches 13.
    camera->SetSettings(settings);
    camera->SetFieldOfView(80.0f);
    Tick();
    EXPECT_NEAR(camera->GetDistance(), 13.0f, kTolerance);
    // Each tick leaves four fifths of the gap, so the distance only approaches 25. After 300 more
    // ticks the rest is far below the tolerance.
    for (int i = 0; i < 300; ++i)
        Tick();
    EXPECT_NEAR(camera->GetDistance(), 25.0f, 1e-3f);
    EXPECT_NEAR(camera->GetFieldOfView(), 80.0f, 1e-3f);
    // The camera keeps its field of view in degrees and the views keep theirs in radians, hence
    // the factor pi / 180.
    EXPECT_NEAR(camera->GetMainView().GetFieldOfView(), 80.0f * 0.017453292f, 1e-5f);
    EXPECT_NEAR(camera->GetSecondView().GetFieldOfView(), 80.0f * 0.017453292f, 1e-5f);
}

TEST_F(CameraTest, SmoothedYawWrapsBeforeMovingTowardsTheYaw)
{
    camera->SetMode(0);
    car->state.rotation = HeadingRotation(3.0f);
    ASSERT_TRUE(camera->Follow(CPCameraFollowInputs()));
    camera->SetSmoothedYaw(-3.0f);
    // From -3 to a yaw of 3 the gap is 6, more than half a turn, so a full turn is added and -3
    // becomes 3.2831855. The default frame lets no time pass, which shows the wrapped value before
    // it moves.
    camera->Update(CPCameraFrame());
    EXPECT_NEAR(camera->GetSmoothedYaw(), 3.2831855f, kTolerance);
    CPCameraFrame frame;
    frame.frameTime = 0.1f;
    camera->Update(frame);
    // A tenth of a second covers 0.4 of the remaining gap of -0.283, so the yaw goes to about
    // 3.170. Without the wrap it would swing the long way, from -3 up to -0.6.
    EXPECT_NEAR(camera->GetSmoothedYaw(), 3.2831855f + 0.4f * (3.0f - 3.2831855f), kTolerance);
}

TEST_F(CameraTest, AFinishedRaceLooksAcrossTheTrack)
{
    camera->SetMode(0);
    ASSERT_TRUE(camera->Follow(CPCameraFollowInputs()));
    CPCameraFrame frame;
    frame.finished = true;
    frame.trackDirection = 0.5f;
    camera->Update(frame);
    // After the finish the yaw comes from the track direction plus a quarter turn, here about
    // 2.071, and no longer from the car's heading.
    EXPECT_NEAR(camera->GetYaw(), 0.5f + kPi / 2.0f, kTolerance);
}

TEST_F(CameraTest, ASlowCarCountsAsStanding)
{
    camera->SetMode(0);
    car->state.velocity = {0.0005f, 0.0005f, 0.0f};
    ASSERT_TRUE(camera->Follow(CPCameraFollowInputs()));
    // This speed is about 0.0007. It has to come out as exactly zero and not merely small, so the
    // comparison has no tolerance.
    EXPECT_EQ(camera->GetCarSpeed(), 0.0f);
    car->state.velocity = {3.0f, 4.0f, 0.0f};
    ASSERT_TRUE(camera->Follow(CPCameraFollowInputs()));
    EXPECT_NEAR(camera->GetCarSpeed(), 5.0f, kTolerance);
}

struct SpeedCase
{
    float distanceDivisor;
    float speed;
    D3DXVECTOR3 eye;
};

class CameraSpeedTest : public CameraTest, public testing::WithParamInterface<SpeedCase>
{
};

// Distance 10 at pivot (100, 50, 2): the speed over the divisor pulls the eye
// in down to half the distance, then lowers it; without a divisor the speed
// is left out.
INSTANTIATE_TEST_SUITE_P(Speeds, CameraSpeedTest,
                         testing::Values(SpeedCase{0.0f, 30.0f, {100.0f, 60.0f, 2.0f}},
                                         SpeedCase{10.0f, 0.0f, {100.0f, 60.0f, 2.0f}},
                                         SpeedCase{10.0f, 30.0f, {100.0f, 57.0f, 2.0f}},
                                         SpeedCase{10.0f, 100.0f, {100.0f, 55.0f, -3.0f}}));

TEST_P(CameraSpeedTest, SpeedPullsTheEyeIn)
{
    CPCameraSettings settings = camera->GetSettings();
    settings.main.distanceDivisor = GetParam().distanceDivisor;
    camera->SetSettings(settings);
    camera->SetMode(0);
    // The car heads along -y and moves along x, so it is the length of the velocity that counts,
    // not the part along the heading.
    car->state.velocity = {GetParam().speed, 0.0f, 0.0f};
    Tick();
    // At speed 30 over divisor 10 the eye comes in by 3, from y 60 to 57. At speed 100 the pull is
    // 10, but only 5 of it may shorten the distance; the other 5 lowers the eye from height 2 to
    // -3.
    ExpectVector(camera->GetMainView().GetEye(), GetParam().eye);
    EXPECT_TRUE(IsFiniteView(camera->GetMainView()));
}

TEST_F(CameraTest, RollingChoiceWithoutDivisorKeepsTheKeyDistance)
{
    camera->SetMode(0);
    car->state.modelSpeed = 40.0f;
    CPCameraFollowInputs inputs;
    inputs.rolling = true;
    inputs.automaticChoice = 1;
    ASSERT_TRUE(camera->Follow(inputs));
    // The divisor is zero here, so the model speed of 40 must not be divided by it and the
    // distance stays at exactly 10. The height is still scaled by two thirds, from 2 to about
    // 1.333.
    EXPECT_EQ(camera->GetTargetDistance(), 10.0f);
    EXPECT_NEAR(camera->GetPivot().z, 2.0f * 0.6666667f, kTolerance);
}

TEST_F(CameraTest, AViewStraightDownStaysFinite)
{
    CPCameraSettings settings = camera->GetSettings();
    // At 90 degrees the line of sight runs along z, parallel to the world's up, so the two no
    // longer span a plane from which to build the view's axes.
    settings.main.angle = 90.0f;
    camera->SetSettings(settings);
    camera->SetMode(0);
    Tick();
    const CPPerspectiveCamera& view = camera->GetMainView();
    EXPECT_TRUE(IsFiniteView(view));
    EXPECT_GT(view.GetEye().z, 11.9f); // nearly the whole distance above the pivot
    D3DXVECTOR3 direction = view.GetTarget() - view.GetEye();
    EXPECT_GT(D3DXVec3Length(&direction), 0.5f);
}

TEST_F(CameraTest, ACarPointingStraightUpKeepsTheYaw)
{
    camera->SetMode(0);
    car->state.rotation = HeadingRotation(0.7f);
    Tick();
    // This is fatal because the last yaw check means nothing unless 0.7 was taken over first.
    ASSERT_NEAR(camera->GetYaw(), 0.7f, kTolerance);
    // Forward (0, -1, 0) turned to (0, 0, 1): no heading to take.
    car->state.rotation = {-std::sin(kPi / 4.0f), 0.0f, 0.0f, std::cos(kPi / 4.0f)};
    Tick();
    EXPECT_NEAR(camera->GetYaw(), 0.7f, kTolerance);
    EXPECT_TRUE(IsFiniteView(camera->GetMainView()));
}

TEST_F(CameraTest, ADistanceShrinkingToZeroLeavesTheViewsFinite)
{
    camera->SetMode(0);
    CPCameraSettings settings = camera->GetSettings();
    settings.main.distance = 0.0f;
    camera->SetSettings(settings);
    for (int i = 0; i < 200; ++i)
    {
        Tick();
        // The distance goes 10, 8, 6.4 and so on towards zero. The view is checked after each
        // tick, and the index in the message tells at which step it broke.
        ASSERT_TRUE(IsFiniteView(camera->GetMainView())) << i;
    }
    EXPECT_LT(camera->GetDistance(), 1e-6f);
}

TEST_F(CameraTest, NonFiniteCarStatesAreRefused)
{
    camera->SetMode(0);
    Tick();
    const D3DXVECTOR3 pivot = camera->GetPivot();
    const CPCameraTargetState good = car->state;
    for (int field = 0; field < 5; ++field)
    {
        // Each round starts from the good state again, so exactly one field is bad and a refusal
        // can be put down to that field.
        car->state = good;
        switch (field)
        {
        case 0:
            car->state.position.x = kNaN;
            break;
        case 1:
            car->state.velocity.y = std::numeric_limits<float>::infinity();
            break;
        case 2:
            // All four parts are finite, but a quaternion of length zero is no rotation and cannot
            // be normalised, so checking for finite numbers would not catch it.
            car->state.rotation = {0.0f, 0.0f, 0.0f, 0.0f};
            break;
        case 3:
            car->state.rotation.w = kNaN;
            break;
        default:
            car->state.steering = kNaN;
            break;
        }
        EXPECT_FALSE(camera->Follow(CPCameraFollowInputs())) << field;
        // A refused state must leave no trace, not even in the fields that were good.
        ExpectVector(camera->GetPivot(), pivot);
    }
    car->hasState = false;
    EXPECT_FALSE(camera->Follow(CPCameraFollowInputs()));
}

TEST_F(CameraTest, NonFiniteSettingsAndFramesLeaveTheViewsFinite)
{
    camera->SetMode(0);
    EXPECT_FALSE(camera->SetDistance(kNaN));
    EXPECT_FALSE(camera->SetYaw(kNaN));
    EXPECT_FALSE(camera->SetPitch(std::numeric_limits<float>::infinity()));
    EXPECT_FALSE(camera->SetFieldOfView(kNaN));
    EXPECT_FALSE(camera->SetView({kNaN, 0.0f, 0.0f}, {}, {0.0f, 0.0f, 1.0f}));
    CPCameraFollowInputs inputs;
    inputs.rotationClock = kNaN;
    EXPECT_FALSE(camera->Follow(inputs));
    // A Follow with good inputs has to succeed first, so that the NaN values in the frame below
    // reach Update with a valid target state. The finished flag brings the track direction into
    // play as well.
    ASSERT_TRUE(camera->Follow(CPCameraFollowInputs()));
    CPCameraFrame frame;
    frame.frameTime = kNaN;
    frame.rotation = kNaN;
    frame.finished = true;
    frame.trackDirection = kNaN;
    camera->Update(frame);
    EXPECT_TRUE(IsFiniteView(camera->GetMainView()));
    EXPECT_TRUE(std::isfinite(camera->GetYaw()));
}

TEST_F(CameraTest, ValuesAtTheEdgeOfTheFloatRangeLeaveTheCameraFinite)
{
    CPCameraSettings settings = camera->GetSettings();
    settings.main.distance = 3e38f;
    settings.main.distanceDivisor = 1e-5f;
    camera->SetSettings(settings);
    camera->SetMode(0);
    // Going from -3e38 to 3e38 is a gap of 6e38, beyond the largest float of about 3.4e38,
    // although both ends are finite.
    camera->SetDistance(-3e38f);
    // These values are finite, so Follow accepts them, but their squares overflow a float when the
    // speed is taken.
    car->state.velocity = {3e38f, 3e38f, 3e38f};
    car->state.slide = 1.0f;
    car->state.steering = 3e38f;
    for (int i = 0; i < 20; ++i)
    {
        ASSERT_TRUE(camera->Follow(CPCameraFollowInputs()));
        CPCameraFrame frame;
        frame.frameTime = 0.1f;
        camera->Update(frame);
        ASSERT_TRUE(std::isfinite(camera->GetDistance())) << i;
        ASSERT_TRUE(std::isfinite(camera->GetSmoothedYaw())) << i;
        ASSERT_TRUE(IsFiniteView(camera->GetMainView())) << i;
    }
    EXPECT_TRUE(std::isfinite(camera->GetCarSpeed()));
}

struct FarCase
{
    float height;
    float fieldOfView;
    float expectedFieldOfView;
};

class CameraFarTest : public CameraTest, public testing::WithParamInterface<FarCase>
{
};

// A pivot beyond the world's reach keeps the previous view; fields of view
// are bounded, so the view-projection never overflows.
INSTANTIATE_TEST_SUITE_P(Extremes, CameraFarTest,
                         testing::Values(FarCase{-3e38f, 50.0f, 50.0f}, FarCase{2.0f, 1e-30f, 1.0f},
                                         FarCase{2.0f, 1e30f, 179.0f}, FarCase{1e8f, -5.0f, 1.0f}));

TEST_P(CameraFarTest, TheViewProjectionStaysFinite)
{
    CPCameraSettings settings = camera->GetSettings();
    settings.main.height = GetParam().height;
    settings.main.fieldOfView = GetParam().fieldOfView;
    camera->SetSettings(settings);
    // The mode is chosen after the settings, so it starts with the extreme height and field of
    // view already in place.
    camera->SetMode(0);
    for (int i = 0; i < 5; ++i)
        Tick();
    // The limits stop short of 0 and 180 degrees because a projection scales by the cotangent of
    // half the angle, which is infinite at 0 and falls to zero at 180.
    EXPECT_EQ(camera->GetFieldOfView(), GetParam().expectedFieldOfView);
    EXPECT_TRUE(IsFiniteView(camera->GetMainView()));
    EXPECT_TRUE(IsFiniteView(camera->GetSecondView()));
}

TEST_F(CameraTest, OnlyCameraTargetsAreFollowed)
{
    PlainObject plain;
    EXPECT_FALSE(camera->SetTarget(&plain));
    // The fixture had already set the car as target. A refused object therefore clears the old
    // target and does not leave the car being followed.
    EXPECT_EQ(camera->GetTarget(), nullptr);
    EXPECT_FALSE(camera->Follow(CPCameraFollowInputs()));
}

TEST_F(CameraTest, AnEndedTargetIsNeverRead)
{
    camera->SetMode(0);
    car->state.slide = 1.0f;
    car->state.steering = 0.5f;
    Tick();
    car.reset();
    // A new car, perhaps at the old address, is not the target.
    auto other = std::make_unique<FollowedCar>();
    EXPECT_EQ(camera->GetTarget(), nullptr);
    EXPECT_FALSE(camera->Follow(CPCameraFollowInputs()));
    CPCameraFrame frame;
    frame.frameTime = 0.1f;
    // With the car gone, Update has to work from what the camera stored at the last good Follow,
    // including the slide and the steering set above.
    camera->Update(frame);
    EXPECT_TRUE(IsFiniteView(camera->GetMainView()));
}

TEST_F(CameraTest, TheMainViewIsTheCullingCameraWhileTheCameraLives)
{
    // No test code sets this global: constructing the camera does so, and destroying it has to
    // clear it again, or it would point at a dead view.
    EXPECT_EQ(g_CurrentCamera, &camera->GetMainView());
    EXPECT_EQ(camera->GetMainCamera().Get(), &camera->GetMainView());
    EXPECT_EQ(camera->GetMainView().GetFar(), 200.0f);
    EXPECT_EQ(camera->GetSecondView().GetFar(), 2000.0f);
    camera.reset();
    EXPECT_EQ(g_CurrentCamera, nullptr);
}

TEST_F(CameraTest, TheLevelTreeIsHeldUntilItEnds)
{
    auto tree = std::make_unique<PlainObject>();
    camera->SetTree(tree.get());
    EXPECT_EQ(camera->GetTree(), tree.get());
    // The test owns the tree and deletes it here. The camera's reference has to turn null by
    // itself, since nobody tells the camera.
    tree.reset();
    EXPECT_EQ(camera->GetTree(), nullptr);
}

TEST(CameraViewSlotTest, ViewsAreBoundToTheirSlotsAndLetGoWithTheCamera)
{
    // The host is declared first, so it outlives the camera and its slots can still be looked up
    // after the camera is gone.
    RenderTestHost host;
    auto camera = std::make_unique<CPCamera>();
    camera->BindMainView(CPCamera::kMainViewKey);
    camera->BindSecondView(CPCamera::kSecondViewKey);
    // The views are bound by the camera's constants but looked up by plain numbers, which pins the
    // values of those constants.
    const CPViewSlot* main = host.Render().FindViewSlot(16);
    const CPViewSlot* second = host.Render().FindViewSlot(120);
    ASSERT_NE(main, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(main->camera.Get(), &camera->GetMainView());
    EXPECT_EQ(second->camera.Get(), &camera->GetSecondView());
    camera.reset();
    DeleteQueuedObjects();
    // The slots themselves remain; only their references to the views become empty.
    EXPECT_EQ(host.Render().FindViewSlot(16)->camera.Get(), nullptr);
    EXPECT_EQ(host.Render().FindViewSlot(120)->camera.Get(), nullptr);
    EXPECT_EQ(g_CurrentCamera, nullptr);
}

TEST(CameraSettingsTest, PlayerKeysAreReadWithDefaultsForMissingOnes)
{
    CarDescriptionBuilder builder;
    builder.Set("camera", "distance", "8").Set("camera", "height", "1.5");
    builder.Set("camera", "angle", "12").Set("camera", "fov", "55").Set("camera", "blur", "0.2");
    builder.Set("camera2", "distance", "4").Set("camera2", "distance_div", "12");
    builder.Set("camera2", "angle_div", "3").Set("camera2", "height", "abc");
    builder.Set("camera3", "distance", "1.2").Set("camera3", "height", "0.7");
    builder.Set("camera3", "blur", "0.4").Set("camera3", "fov", "99");
    TiXmlDocument document;
    document.Parse(builder.Text().c_str());
    CPCameraSettings settings;
    // Values arrive as text. A missing key and a text that is no number both end in the default,
    // as the second camera's height of "abc" does with 2.
    settings.ReadPlayerKeys(document);

    EXPECT_EQ(settings.main.distance, 8.0f);
    EXPECT_EQ(settings.main.height, 1.5f);
    EXPECT_EQ(settings.main.angle, 12.0f);
    EXPECT_EQ(settings.main.fieldOfView, 55.0f);
    EXPECT_EQ(settings.main.blur, 0.2f);
    EXPECT_EQ(settings.main.distanceDivisor, 0.0f); // missing: no speed term
    EXPECT_EQ(settings.second.distance, 4.0f);
    EXPECT_EQ(settings.second.distanceDivisor, 12.0f);
    EXPECT_EQ(settings.second.angleDivisor, 3.0f);
    EXPECT_EQ(settings.second.height, 2.0f); // not a number: default
    EXPECT_EQ(settings.third.distance, 1.2f);
    EXPECT_EQ(settings.third.height, 0.7f);
    EXPECT_EQ(settings.third.blur, 0.4f);
    EXPECT_EQ(settings.third.fieldOfView, 50.0f); // no "fov" key for the third view
}

TEST(CameraModeTableTest, EachModeTakesItsBlurRowAndVolumeShare)
{
    CPCamera camera;
    CPCameraSettings settings;
    settings.main.blur = 0.1f;
    settings.second.blur = 0.2f;
    settings.third.blur = 0.3f;
    camera.SetSettings(settings);
    const float blur[] = {0.1f, 0.2f, 0.3f};
    const float volume[] = {0.3f, 0.35f, 0.4f};
    for (int mode = 0; mode < 3; ++mode)
    {
        // No target is set on this camera, so choosing a mode must succeed without one. The blur
        // comes from the settings, while the volume share belongs to the mode.
        ASSERT_TRUE(camera.SetMode(mode));
        EXPECT_EQ(camera.GetBlurRow(), blur[mode]);
        EXPECT_EQ(camera.GetEngineVolumeFactor(), volume[mode]);
    }
}

} // namespace
