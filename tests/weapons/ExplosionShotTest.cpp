/*
 * Starts explosions and visual effects directly, outside the pool, and checks whom they hurt, how
 * hard they push, what particles they emit and how long they live. Damage falls in a straight line
 * from full at the target's box to nothing at the radius, and recording weapon components on the
 * targets keep the amounts. A shot has to be set up before Start, and Advance then uses up its
 * lifetime. The last test goes through the pool instead and plays the effects the host registers.
 */
#include "weapons/PExplosionShot.h"

#include "platform/physics/PhysicsKitRigidBody.h"
#include "tests/support/CountingParticleType.h"
#include "tests/weapons/CombatFixture.h"
#include "weapons/PVisualShot.h"
#include "world/PPhysicData.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
// The distance from the point to the box around `centre` with the half
// extents (0 inside), measured per axis.
float DistanceToBox(const D3DXVECTOR3& point, const D3DXVECTOR3& centre, const D3DXVECTOR3& half)
{
    // Along an axis where the point lies within the box the gap is 0, not negative. For a box with
    // half extents 1 centred 4 away on both x and y, the gaps are 3 and 3 and the distance is
    // about 4.24.
    const float dx = std::max(std::fabs(point.x - centre.x) - half.x, 0.0f);
    const float dy = std::max(std::fabs(point.y - centre.y) - half.y, 0.0f);
    const float dz = std::max(std::fabs(point.z - centre.z) - half.z, 0.0f);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

class ExplosionShotTest : public CombatFixture
{
protected:
    static std::unique_ptr<CPExplosionShot> MakeExplosion(const char* radius, const char* damage)
    {
        auto explosion = std::make_unique<CPExplosionShot>("boom");
        EXPECT_TRUE(
            explosion->Setup({"explosion", radius, damage, "0", "explosion", "0.5", "none"}));
        return explosion;
    }
    D3DXVECTOR3 AbovePlayer(float height) const
    {
        const D3DXVECTOR3 player = level->GetPlayerCar()->GetPosition();
        return D3DXVECTOR3(player.x, player.y, player.z + height);
    }
};

TEST_F(ExplosionShotTest, HurtsEachObjectInsideItsRadiusOnceFallingWithDistance)
{
    const D3DXVECTOR3 centre = AbovePlayer(30.0f);
    const D3DXVECTOR3 half(1.0f, 1.0f, 1.0f);
    // The gaps to the unit boxes are 0, 2, 4, 4.24, 5.9, 6.5, 11 and 19. The fifth box has its
    // centre beyond the radius of 6 but its face within it, so it is hurt: distance counts to the
    // box, not to its centre.
    const D3DXVECTOR3 offsets[] = {{0.0f, 0.0f, 0.0f},  {3.0f, 0.0f, 0.0f},  {0.0f, 5.0f, 0.0f},
                                   {4.0f, 4.0f, 0.0f},  {6.9f, 0.0f, 0.0f},  {0.0f, 0.0f, -7.5f},
                                   {12.0f, 0.0f, 0.0f}, {0.0f, -20.0f, 0.0f}};
    for (const D3DXVECTOR3& offset : offsets)
        AddTarget(centre + offset, half);
    auto explosion = MakeExplosion("6", "40");
    // The value 30 replaces the explosion's own damage of 40. At a gap of 2 the hit is 30 * (1 - 2
    // / 6) = 20.
    explosion->Start(&centre, &half, 30.0f, {}, nullptr);

    for (const Target& target : targets)
    {
        const float distance = DistanceToBox(centre, target.object->GetPosition(), half);
        if (distance >= 6.0f)
        {
            EXPECT_TRUE(target.hits->hits.empty()) << target.object->GetName();
            continue;
        }
        ASSERT_EQ(target.hits->hits.size(), 1u) << target.object->GetName();
        EXPECT_NEAR(target.hits->hits[0].amount, 30.0f * (1.0f - distance / 6.0f), 1e-3f)
            << target.object->GetName();
    }
    // The loop derives its expectation from a formula, so three targets are also pinned down
    // directly: one at the centre, one just inside the radius with about 0.5 damage, and one well
    // outside.
    EXPECT_FLOAT_EQ(targets[0].hits->Total(), 30.0f);
    EXPECT_TRUE(targets[4].hits->Total() > 0.0f);
    EXPECT_TRUE(targets[6].hits->hits.empty());
    EXPECT_EQ(effects.Particles("explosion"), 1u);
}

// Blasts beside the opponent car, nearer to farther, one per frame: each
// inside the radius hurts the car less than the one before and pushes it away
// from its centre; the one beyond the radius neither hurts nor pushes.
TEST_F(ExplosionShotTest, PushesAnOpponentCarAwayAndHurtsItLessWithDistance)
{
    CPVehicle& car = *level->GetOpponents().front();
    HitRecorder hits;
    car.SetWeaponComponent(&hits);
    const CPPhysicData* data = car.GetPhysicData();
    PhysicsKitRigidBody* body = data != nullptr ? data->GetRigidBody() : nullptr;
    ASSERT_NE(body, nullptr);
    const auto velocity = [body]
    {
        const PhysicsKitVector3 v = body->GetVelocity();
        return D3DXVECTOR3(v.x, v.y, v.z);
    };
    // The race runs for a while first, so the blasts meet a car that is already being simulated.
    for (int k = 0; k < 60; ++k)
        race.Frame();
    constexpr float kRadius = 6.0f;
    // Gaps from the car's box to the blast, the last beyond the radius.
    const float gaps[] = {0.5f, 2.0f, 4.0f, kRadius + 1.0f};
    std::vector<float> amounts;
    for (const float gap : gaps)
    {
        // The box is read again for each blast, since the frames and the earlier pushes move the
        // car. With a stale box the gaps would no longer be the ones listed.
        const CPAABox box = car.GetBoundsBox();
        const D3DXVECTOR3 carCentre = (box.minimum + box.maximum) * 0.5f;
        const D3DXVECTOR3 centre(box.maximum.x + gap, carCentre.y, carCentre.z);
        const std::size_t hitsBefore = hits.hits.size();
        // No frame runs between the two velocity readings, so gravity and the car's own driving
        // stay out of the difference and the kick is the explosion's alone. That is why the blast
        // beyond the radius can be held to exactly zero.
        const D3DXVECTOR3 before = velocity();
        auto explosion = std::make_unique<CPExplosionShot>("boom");
        ASSERT_TRUE(explosion->Setup({"explosion", "6", "40", "3000", "none", "0.5", "none"}));
        explosion->Start(&centre, &centre, -1.0f, {}, nullptr);
        const D3DXVECTOR3 kick = velocity() - before;
        if (gap >= kRadius)
        {
            EXPECT_EQ(hits.hits.size(), hitsBefore) << "nothing beyond the radius";
            EXPECT_EQ(kick, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
            continue;
        }
        ASSERT_EQ(hits.hits.size(), hitsBefore + 1) << "gap " << gap;
        amounts.push_back(hits.hits.back().amount);
        EXPECT_LT(kick.x, -0.01f) << "pushed away from the centre, gap " << gap;
        EXPECT_GT(-kick.x, std::fabs(kick.y)) << "gap " << gap;
        race.Frame();
    }
    // The recorder is a local of this test, so the car must let go of it before it is destroyed.
    car.SetWeaponComponent(nullptr);
    ASSERT_EQ(amounts.size(), 3u);
    EXPECT_GT(amounts[0], amounts[1]);
    EXPECT_GT(amounts[1], amounts[2]);
    EXPECT_GT(amounts[2], 0.0f);
    EXPECT_LE(amounts[0], 40.0f);
}

// The blast starts inside the target's box, so the distance is 0 and the full 40 from Setup
// arrives.
TEST_F(ExplosionShotTest, ValueBelowZeroUsesItsOwnDamage)
{
    const D3DXVECTOR3 centre = AbovePlayer(30.0f);
    Target& target = AddTarget(centre, {1.0f, 1.0f, 1.0f});
    auto explosion = MakeExplosion("6", "40");
    explosion->Start(&centre, &centre, -1.0f, {}, nullptr);
    EXPECT_FLOAT_EQ(target.hits->Total(), 40.0f);
}

TEST_F(ExplosionShotTest, LivesForItsLifetime)
{
    auto explosion = MakeExplosion("6", "40");
    const D3DXVECTOR3 centre = AbovePlayer(30.0f);
    explosion->Start(&centre, &centre, 1.0f, {}, nullptr);
    int passes = 0;
    // A lifetime of 0.5 s lasts five steps of 0.1 s. The limit of 100 turns a shot that never ends
    // into a failed check instead of a hang.
    while (explosion->IsAlive() && passes < 100)
    {
        explosion->Advance(0.1f);
        ++passes;
    }
    EXPECT_EQ(passes, 5);
    // Ordered comparisons with NaN are false, so a NaN step could make a spent lifetime look
    // unfinished. The ended shot has to stay ended.
    explosion->Advance(NAN);
    EXPECT_FALSE(explosion->IsAlive());
}

TEST_F(ExplosionShotTest, VisualEmitsItsParticlesAlongItsDirectionAndEndsAfterItsLifetime)
{
    auto visual = std::make_unique<CPVisualShot>("blood");
    ASSERT_TRUE(visual->Setup({"visual", "blood1", "0.3", "4", "none"}));
    const D3DXVECTOR3 at(1.0f, 2.0f, 3.0f);
    // The direction is ten units long on purpose: the particles must leave at the set speed of 4,
    // so the vector counts for its direction and not for its length.
    const D3DXVECTOR3 direction(0.0f, 0.0f, -10.0f);
    visual->Start(&at, &direction, -1.0f, {}, nullptr);
    const CountingParticleType* type = effects.ParticleType("blood1");
    ASSERT_NE(type, nullptr);
    ASSERT_EQ(type->records.size(), 1u);
    EXPECT_EQ(type->records[0].position, at);
    EXPECT_NEAR(type->records[0].velocity.z, -4.0f, 1e-5f);
    int passes = 0;
    while (visual->IsAlive() && passes < 100)
    {
        visual->Advance(0.1f);
        ++passes;
    }
    EXPECT_EQ(passes, 3);
}

TEST_F(ExplosionShotTest, EveryEffectTheHostRegistersStartsAndEnds)
{
    const D3DXVECTOR3 at = AbovePlayer(60.0f);
    const D3DXVECTOR3 up(0.0f, 0.0f, 1.0f);
    for (const CombatEffects::Registration& registration : CombatEffects::Registrations())
        effects.Pool().Play(registration.name, at, up, -1.0f, {}, nullptr);
    // Each registered effect has to put exactly one shot in the active list. The loop then allows
    // 1200 passes, 20 seconds, for these shots and whatever they start on their way to end.
    EXPECT_EQ(effects.Pool().GetActive().size(), CombatEffects::Registrations().size());
    for (int k = 0; k < 1200 && !effects.Pool().GetActive().empty(); ++k)
        effects.Pool().Update(1.0f / 60.0f);
    EXPECT_TRUE(effects.Pool().GetActive().empty());
}
} // namespace
