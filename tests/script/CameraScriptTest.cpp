// The chase camera after a script starts a level, as a game script does it:
// InitLevel, StartLevel, then the player's inputs every frame through the
// frame loop with the level's real clock. What the camera shows and which
// way the level says the player drives are measured from the car's pose and
// the track's known shape.

#include "Render/PPerspectiveCamera.h"
#include "car/PVehicle.h"
#include "level/PCamera.h"
#include "tests/script/LevelScriptFixture.h"
#include "tests/support/VehicleForward.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

namespace
{

constexpr float kPi = 3.14159265f;
constexpr int kFramesPerPhase = 300;
// The race level's "c_path": a loop round this rectangle, driven +x along
// the near straight (y = -kHalfDepth), then +y, -x and -y.
constexpr float kHalfWidth = LevelFileBuilder::kPathWidth * 0.5f;
constexpr float kHalfDepth = LevelFileBuilder::kPathDepth * 0.5f;
// Headings this close to a quarter turn off the track say nothing either way.
constexpr float kClearlyAlongOrAgainst = 0.3f;
// The level follows the line nearest to the car within its search radius,
// and takes its direction from the line after it: the test judges only cars
// this close to a side of the loop and this far from its corners.
constexpr float kNextToTheLine = 15.0f;
constexpr float kCornerMargin = 25.0f;

// The race level with the player's start turned to `heading` (radians from
// +x; the car's forward is its -y).
LevelFileBuilder LevelStartingAt(float heading)
{
    const float turn = heading + 0.5f * kPi;
    LevelFileBuilder level = LevelFileBuilder::RaceLevel(0);
    level.Add({"player2",
               {-20.0f, -kHalfDepth, 0.5f},
               {0.0f, 0.0f, std::sin(0.5f * turn), std::cos(0.5f * turn)}});
    return level;
}

// The driving direction of the side of the loop that p lies next to, away
// from the corners.
bool TrackDirectionNear(const D3DXVECTOR3& p, float& direction)
{
    struct Side
    {
        float offset;
        float along;
        float halfLength;
        float direction;
    };
    const std::array<Side, 4> sides = {{{p.y + kHalfDepth, p.x, kHalfWidth, 0.0f},
                                        {p.x - kHalfWidth, p.y, kHalfDepth, 0.5f * kPi},
                                        {p.y - kHalfDepth, p.x, kHalfWidth, kPi},
                                        {p.x + kHalfWidth, p.y, kHalfDepth, 1.5f * kPi}}};
    for (const Side& side : sides)
    {
        if (std::fabs(side.offset) < kNextToTheLine &&
            std::fabs(side.along) < side.halfLength - kCornerMargin)
        {
            direction = side.direction;
            return true;
        }
    }
    return false;
}

class CameraScriptTest : public LevelScriptTest
{
protected:
    void StartAt(float heading)
    {
        LevelFileBuilder::WriteSmallLevel(folder, LevelStartingAt(heading));
        Run("InitLevel('level1', false, false)");
        ASSERT_NE(g_CurrentLevel, nullptr);
        ASSERT_NE(g_CurrentLevel->GetPlayerCar(), nullptr);
        runner.SetGlobalObject("player", g_CurrentLevel->GetPlayerCar());
        Run("StartLevel()");
    }
    // Holds the speed near `speed` (negative: in reverse) with the script's
    // inputs, steering straight.
    void Drive(float speed)
    {
        const float now = static_cast<float>(Numbers("GetPlayerSpeed()").at(0));
        const float throttle = now < std::fabs(speed) ? (speed > 0.0f ? 1.0f : -1.0f) : 0.0f;
        Run("SetCarParams(player, " + std::to_string(throttle) + ", 0)");
    }
    // The eye behind the car and above it, the view upright and the car in
    // the middle part of the picture.
    static void ExpectTheCarInView(const CPVehicle& car, const CPPerspectiveCamera& view)
    {
        const D3DXVECTOR3 p = car.GetPosition();
        const D3DXVECTOR3 forward = VehicleForward(car);
        const D3DXVECTOR3 fromCar = view.GetEye() - p;
        EXPECT_LT(fromCar.x * forward.x + fromCar.y * forward.y, 0.0f) << "behind the car";
        EXPECT_GT(fromCar.z, 0.5f) << "above the car";
        D3DXVECTOR3 up;
        D3DXVec3Normalize(&up, &view.GetUp());
        EXPECT_GT(up.z, 0.5f) << "upright";
        D3DXVECTOR3 toCar = p - view.GetEye();
        D3DXVECTOR3 look = view.GetTarget() - view.GetEye();
        D3DXVec3Normalize(&toCar, &toCar);
        D3DXVec3Normalize(&look, &look);
        EXPECT_LT(std::acos(std::fmin(1.0f, D3DXVec3Dot(&toCar, &look))),
                  0.5f * view.GetFieldOfView())
            << "the car inside the view";
    }
    // Backwards is facing more than a quarter turn away from the track.
    static void ExpectTheDirectionTheCarFaces(const CPVehicle& car, const CPLevel& level)
    {
        float track = 0.0f;
        if (!TrackDirectionNear(car.GetPosition(), track))
            return;
        const D3DXVECTOR3 forward = VehicleForward(car);
        const float along = forward.x * std::cos(track) + forward.y * std::sin(track);
        if (std::fabs(along) < kClearlyAlongOrAgainst)
            return;
        EXPECT_EQ(level.IsPlayerMovingBackwards(), along < 0.0f)
            << "facing " << along << " at " << car.GetPosition().x << "," << car.GetPosition().y;
    }
};

} // namespace

// At every 15 degrees of start heading the car drives 5 s forward and 5 s in
// reverse; every frame the chase camera shows it from behind, and the level
// tells whether it faces against the track.
TEST_F(CameraScriptTest, TheChaseCameraFollowsTheCarAScriptStartedAtEveryHeading)
{
    for (int degrees = 0; degrees < 360; degrees += 15)
    {
        SCOPED_TRACE("start heading " + std::to_string(degrees));
        StartAt(static_cast<float>(degrees) * kPi / 180.0f);
        const CPVehicle& car = *g_CurrentLevel->GetPlayerCar();
        const CPPerspectiveCamera& view = g_CurrentLevel->GetCamera()->GetMainView();
        for (int frame = 0; frame < 2 * kFramesPerPhase && !HasFailure(); ++frame)
        {
            SCOPED_TRACE("frame " + std::to_string(frame));
            Drive(frame < kFramesPerPhase ? 10.0f : -8.0f);
            ASSERT_TRUE(runner.StepFrames(1)) << runner.Error();
            host.DrawFrame();
            ExpectTheCarInView(car, view);
            ExpectTheDirectionTheCarFaces(car, *g_CurrentLevel);
        }
        Run("DeleteLevel()");
    }
}
