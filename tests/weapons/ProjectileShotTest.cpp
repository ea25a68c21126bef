/*
 * Fires projectiles and rockets at hand-made targets and at the opponent car, and checks where
 * they fly, whom they hurt and which effect they start at the end. Setup fixes speed, range and
 * own damage, Start gives place, direction and value, and Advance flies one step until a hit or
 * the end of the range. A projectile hurts what it hits; a rocket passes its damage on to the
 * explosion it starts. Most tests step a shot by hand, and the last two run it through the host's
 * pool.
 */
#include "weapons/PProjectileShot.h"

#include "core/Globals.h"
#include "tests/weapons/CombatFixture.h"
#include "weapons/PRocketShot.h"

#include <cmath>
#include <memory>

namespace
{
const D3DXVECTOR3 kAlongX(1.0f, 0.0f, 0.0f);

class ProjectileShotTest : public CombatFixture
{
protected:
    // A projectile of the given speed and range that starts "spark" on impact.
    static std::unique_ptr<CPProjectileShot> MakeProjectile(const char* speed, const char* range,
                                                            const char* frame = "world")
    {
        auto shot = std::make_unique<CPProjectileShot>("tracer");
        // The own damage is 7, different from the values the tests start shots with, so the amount
        // of a hit tells which of the two was used.
        EXPECT_TRUE(shot->Setup({"projectile", speed, range, "7", "spark", "none", frame, "none"}));
        return shot;
    }
    // Runs the shot at 1/60 s per pass until it ends; the passes it took.
    static int RunToEnd(CPShot& shot, int maxPasses = 10000)
    {
        // The pass limit keeps a shot that never ends from hanging the test.
        int passes = 0;
        while (shot.IsAlive() && passes < maxPasses)
        {
            shot.Advance(1.0f / 60.0f);
            ++passes;
        }
        return passes;
    }
    // Somewhere high above the track, far from anything to hit but within
    // the player car's reach of the level's rays.
    D3DXVECTOR3 NearPlayer(float height) const
    {
        const D3DXVECTOR3 player = level->GetPlayerCar()->GetPosition();
        return D3DXVECTOR3(player.x, player.y, player.z + height);
    }
};

TEST_F(ProjectileShotTest, HitHurtsTheTargetAtItsFaceWithTheStartedValueAndStartsTheImpact)
{
    // The recording effect must be in the pool before the shot lands, since the impact is started
    // by name at that moment.
    RecordEffect("spark");
    const D3DXVECTOR3 start = NearPlayer(6.0f);
    Target& target = AddTarget(start + D3DXVECTOR3(12.0f, 0.0f, 0.0f), {1.0f, 1.0f, 1.0f});
    std::unique_ptr<CPProjectileShot> shot = MakeProjectile("100", "50");
    shot->Start(&start, &kAlongX, 4.0f, {}, nullptr);
    RunToEnd(*shot);

    ASSERT_EQ(target.hits->hits.size(), 1u);
    EXPECT_FLOAT_EQ(target.hits->hits[0].amount, 4.0f);
    // The near face of the box is 11 units along x from the start.
    EXPECT_NEAR(target.hits->hits[0].point.x, start.x + 11.0f, 1e-3f);
    const auto impacts = Starts("spark");
    ASSERT_EQ(impacts.size(), 1u);
    EXPECT_NEAR(impacts[0].position.x, start.x + 11.0f, 1e-3f);
    // The impact effect gets -1, not the shot's value of 4, so it falls back on its own setting.
    EXPECT_EQ(impacts[0].value, -1.0f);
}

TEST_F(ProjectileShotTest, ValueBelowZeroHitsWithTheProjectilesOwnDamage)
{
    const D3DXVECTOR3 start = NearPlayer(6.0f);
    Target& target = AddTarget(start + D3DXVECTOR3(5.0f, 0.0f, 0.0f), {1.0f, 1.0f, 1.0f});
    std::unique_ptr<CPProjectileShot> shot = MakeProjectile("100", "50");
    shot->Start(&start, &kAlongX, -1.0f, {}, nullptr);
    RunToEnd(*shot);
    ASSERT_EQ(target.hits->hits.size(), 1u);
    EXPECT_FLOAT_EQ(target.hits->hits[0].amount, 7.0f);
}

TEST_F(ProjectileShotTest, TheShooterIsNeverHitByItsOwnProjectile)
{
    const D3DXVECTOR3 start = NearPlayer(6.0f);
    Target& shooter = AddTarget(start, {2.0f, 2.0f, 2.0f});
    Target& target = AddTarget(start + D3DXVECTOR3(10.0f, 0.0f, 0.0f), {1.0f, 1.0f, 1.0f});
    // The owner is a part of the shooter; the whole shooter is left out.
    CPGameObject barrel("barrel");
    shooter.object->AddChild(&barrel);
    std::unique_ptr<CPProjectileShot> owned = MakeProjectile("100", "50");
    // Started behind the shooter, its path crosses the shooter's whole body.
    const D3DXVECTOR3 behind = start - D3DXVECTOR3(5.0f, 0.0f, 0.0f);
    // The path enters the shooter's box 3 units on and meets the target's face at 14, well within
    // the range of 50. The owner passed is the barrel, so leaving out only the owner would still
    // hit the shooter.
    owned->Start(&behind, &kAlongX, 3.0f, &barrel, nullptr);
    RunToEnd(*owned);
    EXPECT_TRUE(shooter.hits->hits.empty());
    EXPECT_EQ(target.hits->hits.size(), 1u);
}

TEST_F(ProjectileShotTest, EndsAtItsRangeWhereNothingIsHit)
{
    const D3DXVECTOR3 start = NearPlayer(40.0f);
    std::unique_ptr<CPProjectileShot> shot = MakeProjectile("200", "150");
    // The length of 2 must not matter. Used as it is, it would double the speed and halve the
    // number of passes.
    const D3DXVECTOR3 up(0.0f, 0.0f, 2.0f);
    shot->Start(&start, &up, 4.0f, {}, nullptr);
    // 150 units at 200 units per second: 0.75 s, 45 passes of 1/60 s.
    const int passes = RunToEnd(*shot);
    EXPECT_NEAR(passes, 45, 1);
    EXPECT_FALSE(shot->IsAlive());
    const D3DXVECTOR3 run = shot->GetShotPosition() - start;
    // The last step is cut at the range. A pass covers 3.33 units, so one uncut step too many
    // would end near 153.3, far outside the tolerance.
    EXPECT_NEAR(D3DXVec3Length(&run), 150.0f, 1e-2f);
    EXPECT_NEAR(run.z, 150.0f, 1e-2f);
}

TEST_F(ProjectileShotTest, SpeedAddsTheShootersSpeedFromTheExtraPointer)
{
    const D3DXVECTOR3 start = NearPlayer(40.0f);
    const D3DXVECTOR3 up(0.0f, 0.0f, 1.0f);
    struct Case
    {
        float shooterSpeed;
        float expectedStep;
    };
    // The step lasts 0.1 s. 100 + 50 gives 15 units; 100 - 300 would be negative and is held at 0,
    // so the shot never flies backwards; a NaN speed is ignored, which leaves 100 and 10 units.
    for (const Case c : {Case{50.0f, 15.0f}, Case{-300.0f, 0.0f}, Case{NAN, 10.0f}})
    {
        std::unique_ptr<CPProjectileShot> shot = MakeProjectile("100", "500");
        float speed = c.shooterSpeed;
        shot->Start(&start, &up, 4.0f, {}, &speed);
        shot->Advance(0.1f);
        EXPECT_NEAR(shot->GetShotPosition().z - start.z, c.expectedStep, 1e-3f) << c.shooterSpeed;
    }
}

// A zero vector cannot be normalised, so the shot has no course and is over right after Start,
// before any Advance.
TEST_F(ProjectileShotTest, ZeroDirectionEndsAtOnce)
{
    std::unique_ptr<CPProjectileShot> shot = MakeProjectile("100", "50");
    const D3DXVECTOR3 start = NearPlayer(6.0f);
    const D3DXVECTOR3 none(0.0f, 0.0f, 0.0f);
    shot->Start(&start, &none, 4.0f, {}, nullptr);
    EXPECT_FALSE(shot->IsAlive());
}

TEST_F(ProjectileShotTest, StartInTheOwnersFrameFollowsTheOwnersPlacement)
{
    CPGameObject flare("flare");
    flare.SetPosition(3.0f, 4.0f, 5.0f);
    D3DXQUATERNION quarter;
    const D3DXVECTOR3 z(0.0f, 0.0f, 1.0f);
    D3DXQuaternionRotationAxis(&quarter, &z, 1.5707964f);
    flare.SetRotation(quarter.x, quarter.y, quarter.z, quarter.w);
    // The world matrix read below follows the new position and rotation only after this call.
    flare.UpdateTransforms();
    D3DXVECTOR3 expected;
    const D3DXVECTOR3 down(0.0f, -1.0f, 0.0f);
    // The expected direction comes from the flare's own matrix, so the test does not depend on
    // which way a positive angle turns. TransformNormal leaves out the translation, as a direction
    // needs.
    D3DXVec3TransformNormal(&expected, &down, &flare.GetWorldMatrix());

    std::unique_ptr<CPProjectileShot> shot = MakeProjectile("100", "50", "owner");
    const D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
    shot->Start(&origin, &down, 4.0f, &flare, nullptr);
    // The start given is the origin of the owner's frame, so the shot must begin at the flare's
    // own position.
    EXPECT_NEAR(shot->GetShotPosition().x, 3.0f, 1e-5f);
    EXPECT_NEAR(shot->GetShotPosition().y, 4.0f, 1e-5f);
    EXPECT_NEAR(shot->GetShotPosition().z, 5.0f, 1e-5f);
    EXPECT_NEAR(shot->GetDirection().x, expected.x, 1e-5f);
    EXPECT_NEAR(shot->GetDirection().y, expected.y, 1e-5f);
}

TEST_F(ProjectileShotTest, RocketFallsAlongItsParabolaAndExplodesWhereItsRangeEnds)
{
    RecordEffect("boom");
    auto rocket = std::make_unique<CPRocketShot>("rocket");
    ASSERT_TRUE(
        rocket->Setup({"rocket", "17", "20", "30", "boom", "none", "world", "9.8", "none"}));
    const D3DXVECTOR3 start = NearPlayer(200.0f);
    const D3DXVECTOR3 aim(0.70710678f, 0.0f, 0.70710678f);
    rocket->Start(&start, &aim, 12.0f, {}, nullptr);
    float time = 0.0f;
    // Half a second of flight: along x about 12.02 * 0.5 = 6.01 units, and in height 6.01 - 4.9 *
    // 0.25 = 4.79. At speed 17 the rocket has covered less than 9 of its 20 units of range, so it
    // is still flying when compared.
    for (int k = 0; k < 30; ++k)
    {
        rocket->Advance(1.0f / 60.0f);
        time += 1.0f / 60.0f;
    }
    // The path is the projectile parabola within one step's error.
    const float v = 17.0f * 0.70710678f;
    EXPECT_NEAR(rocket->GetShotPosition().x - start.x, v * time, 0.05f);
    EXPECT_NEAR(rocket->GetShotPosition().z - start.z, v * time - 4.9f * time * time, 0.1f);
    RunToEnd(*rocket);
    const auto explosions = Starts("boom");
    ASSERT_EQ(explosions.size(), 1u);
    // The started value of 12, not the rocket's own 30, goes on to the explosion.
    EXPECT_EQ(explosions[0].value, 12.0f);
    const D3DXVECTOR3 end = explosions[0].position;
    EXPECT_NEAR(end.x, rocket->GetShotPosition().x, 1e-4f);
    EXPECT_NEAR(end.z, rocket->GetShotPosition().z, 1e-4f);
}

TEST_F(ProjectileShotTest, RocketExplodesAtWhatItHitsWithoutHurtingItDirectly)
{
    RecordEffect("boom");
    auto rocket = std::make_unique<CPRocketShot>("rocket");
    // Gravity is 0 here, so the path is straight and the near face is met exactly 7 units on.
    ASSERT_TRUE(rocket->Setup({"rocket", "60", "200", "30", "boom", "none", "world", "0", "none"}));
    const D3DXVECTOR3 start = NearPlayer(6.0f);
    Target& target = AddTarget(start + D3DXVECTOR3(8.0f, 0.0f, 0.0f), {1.0f, 1.0f, 1.0f});
    rocket->Start(&start, &kAlongX, -1.0f, {}, nullptr);
    RunToEnd(*rocket);
    // The recording effect stands in for the explosion and does no damage. A hit on the target
    // could therefore come only from the rocket itself.
    EXPECT_TRUE(target.hits->hits.empty());
    const auto explosions = Starts("boom");
    ASSERT_EQ(explosions.size(), 1u);
    // Started with -1, the rocket hands its own damage of 30 to the explosion.
    EXPECT_EQ(explosions[0].value, 30.0f);
    EXPECT_NEAR(explosions[0].position.x, start.x + 7.0f, 1e-3f);
}

TEST_F(ProjectileShotTest, TracerRegisteredByTheHostHitsTheOpponentCarFromAfar)
{
    CPVehicle* opponent = level->GetOpponents().front().Get();
    HitRecorder hits;
    opponent->SetWeaponComponent(&hits);
    const D3DXVECTOR3 target = opponent->GetPartsBox().centre;
    const D3DXVECTOR3 start = target + D3DXVECTOR3(0.0f, 60.0f, 0.0f);
    // The aim is the whole way to the car, 60 units long, and is passed without being normalised.
    const D3DXVECTOR3 aim = target - start;
    effects.Pool().Play("trasser11", start, aim, 4.0f, {}, nullptr);
    for (int k = 0; k < 120 && !effects.Pool().GetActive().empty(); ++k)
        effects.Pool().Update(1.0f / 60.0f);
    // The recorder is a local, so it is taken off the car before the checks, one of which can
    // leave the test early.
    opponent->SetWeaponComponent(nullptr);
    ASSERT_EQ(hits.hits.size(), 1u);
    EXPECT_FLOAT_EQ(hits.hits[0].amount, 4.0f);
}

// The race host runs the pool's pass through the pool's task, once a frame:
// a tracer flies its speed times the frame time each frame.
TEST_F(ProjectileShotTest, TheRaceHostAdvancesShotsOnceAFrame)
{
    const D3DXVECTOR3 start = NearPlayer(200.0f);
    effects.Pool().Play("trasser11", start, kAlongX, -1.0f, {}, nullptr);
    ASSERT_EQ(effects.Pool().GetActive().size(), 1u);
    auto* tracer = dynamic_cast<CPProjectileShot*>(effects.Pool().GetActive().front().Get());
    ASSERT_NE(tracer, nullptr);
    constexpr int kFrames = 5;
    for (int frame = 0; frame < kFrames; ++frame)
        race.Frame();
    // Five frames at the host's fixed frame time. A second pool pass in a frame would double the
    // distance, and a frame without one would shorten it by a fifth.
    EXPECT_NEAR(tracer->GetShotPosition().x - start.x,
                tracer->GetSpeed() * RaceHost::kFrameTime * kFrames, 1e-3f);
}
} // namespace
