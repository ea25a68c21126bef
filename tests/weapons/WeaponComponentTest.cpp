/*
 * Drives a weapon component attached to an enemy through its action chain, the hits it takes, its
 * death and its attacks. Most tests stand in for the animation clock: they set an action with its
 * report frame, then call UpdateWeapon or OnAnimationEnd by hand. Damage goes in through the enemy
 * object, and results are read from recorded effect starts, script messages, money, score and the
 * component's state. The last two tests instead place a ScriptedEnemy in the level and run whole
 * frames. The fixture's attack records, state values and starting money are the numbers the
 * expectations are worked out from.
 */
#include "weapons/PWeaponComponent.h"

#include "core/FrameLoop.h"
#include "core/Globals.h"
#include "core/Random.h"
#include "tests/support/ScriptedEnemy.h"
#include "tests/weapons/CombatFixture.h"
#include "weapons/PActionHook.h"
#include "world/PPhysicData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace
{
// Logs the name of the action current at the moment of each restart. An action entered from
// another one, such as fire after fire_in, leaves no entry, so the size of the list counts
// repeats.
class CountingHook : public CPActionHook
{
public:
    void OnActionRestarted(CPWeaponComponent& component) override
    {
        names.push_back(component.GetCurrentAction().name);
    }
    std::vector<std::string> names;
};

// Returns radians and needs no unit vectors, but neither may be zero. Rounding can push the cosine
// of nearly parallel vectors just past 1, where acos gives NaN, hence the clamp.
float AngleBetween(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const float cosine = D3DXVec3Dot(&a, &b) / (D3DXVec3Length(&a) * D3DXVec3Length(&b));
    return std::acos(std::clamp(cosine, -1.0f, 1.0f));
}

// An enemy standing 8 units along +y from the player car, unturned, with its weapon component and
// a counting hook. Tests rely on its health of 20, reward of 150, after-fire value 11 and dead
// value 44.
class WeaponComponentTest : public CombatFixture
{
protected:
    WeaponComponentTest()
    {
        // A fixed seed makes the random blows, pellets, rockets and gibs repeat from run to run,
        // so the bounds on their counts do not fail by chance.
        EngineSeed(7);
        const D3DXVECTOR3 player = level->GetPlayerCar()->GetPosition();
        enemyPosition = player + D3DXVECTOR3(0.0f, 8.0f, 0.0f);
        enemy.SetPosition(enemyPosition.x, enemyPosition.y, enemyPosition.z);
        enemy.UpdateTransforms();
        // The link is needed both ways: the enemy passes damage and updates to the component, and
        // the component takes its place and facing from its owner.
        enemy.SetWeaponComponent(&weapon);
        weapon.SetOwner(&enemy);
        weapon.SetActionHook(&hook);
        weapon.SetRestFacing(D3DXVECTOR3(0.0f, 1.0f, 0.0f));
        weapon.SetHealth(20.0f);
        weapon.SetBloodKind("blood1");
        weapon.SetName("guard");
        weapon.SetReward(150);
        weapon.SetState(CPWeaponComponent::kStateAfterFire, 11);
        weapon.SetState(CPWeaponComponent::kStateDead, 44);
        // Records 1 and 2 serve melee1 and melee2, record 3 serves fire. Each begins with the
        // frame that the chained action reports (5, 7 or 9) and ends with the damage. The first
        // vector is the reach of a blow or, for fire, the muzzle offset from the enemy.
        weapon.SetAttackRecord(1, {5, {0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 10.0f, 6.0f});
        weapon.SetAttackRecord(2, {7, {0.0f, 2.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 10.0f, 9.0f});
        weapon.SetAttackRecord(3, {9, {0.0f, 0.8f, 1.5f}, {}, 0.0f, 0.0f});
        race.GameState().SetMoney(1000.0f);
    }
    // Members are destroyed in reverse order, the weapon before the enemy, so the enemy must let
    // go of the weapon first.
    ~WeaponComponentTest() override { enemy.SetWeaponComponent(nullptr); }

    // The enemy faces `facing` (its world matrix's y row).
    void Face(float radians)
    {
        // A positive angle turns the rest facing +y towards -x: a quarter turn gives -x and a half
        // turn gives -y. The transforms are updated at once because the facing is read from the
        // world matrix.
        D3DXQUATERNION turn;
        const D3DXVECTOR3 z(0.0f, 0.0f, 1.0f);
        D3DXQuaternionRotationAxis(&turn, &z, radians);
        enemy.SetRotation(turn.x, turn.y, turn.z, turn.w);
        enemy.UpdateTransforms();
    }
    D3DXVECTOR3 PlayerPosition() const { return level->GetPlayerCar()->GetPosition(); }

    D3DXVECTOR3 enemyPosition;
    CPGameObject enemy{"guard"};
    CPWeaponComponent weapon;
    CountingHook hook;
};

TEST_F(WeaponComponentTest, SetActionKeepsTheCurrentActionUnlessRestarted)
{
    weapon.SetAction("melee1", true, false, 5);
    EXPECT_EQ(weapon.GetCurrentAction().playCount, 1);
    EXPECT_EQ(weapon.GetCurrentAction().reportFrame, 5);
    // Same name and no restart flag (the third argument), so the call changes nothing: the report
    // frame stays 5, not 9.
    weapon.SetAction("melee1", false, false, 9);
    EXPECT_EQ(weapon.GetCurrentAction().playCount, 1);
    EXPECT_EQ(weapon.GetCurrentAction().reportFrame, 5);
    // The restart flag forces the change. With the second argument false the play count starts at
    // 0 and the report frame passed, 9, is dropped for -1.
    weapon.SetAction("melee1", false, true, 9);
    EXPECT_EQ(weapon.GetCurrentAction().playCount, 0);
    EXPECT_EQ(weapon.GetCurrentAction().reportFrame, -1);
    EXPECT_EQ(weapon.GetCurrentAction().speed, 1.0f);
}

TEST_F(WeaponComponentTest, AnimationEndsChainTheActions)
{
    weapon.SetMeleeCount(2);
    weapon.SetBusy(true);
    weapon.SetAction("fire_in", true, false, -1);
    // The end of fire_in moves on to fire with the report frame of record 3, raises the firing
    // flag and clears busy. This is a new action and not a repeat, so the hook stays silent.
    weapon.OnAnimationEnd();
    EXPECT_EQ(weapon.GetCurrentAction().name, "fire");
    EXPECT_EQ(weapon.GetCurrentAction().reportFrame, 9);
    EXPECT_TRUE(weapon.IsFiring());
    EXPECT_FALSE(weapon.IsBusy());
    EXPECT_TRUE(hook.names.empty());

    // While firing, the end of fire starts it over, and this time the hook is told.
    weapon.OnAnimationEnd();
    EXPECT_EQ(hook.names, std::vector<std::string>{"fire"});

    weapon.SetAction("fire_out", true, false, -1);
    weapon.SetStateTime(30);
    // The end of fire_out lowers the firing flag, takes the after-fire value 11 and resets the
    // state time from 30 to 0.
    weapon.OnAnimationEnd();
    EXPECT_FALSE(weapon.IsFiring());
    EXPECT_EQ(weapon.GetStateValue(), 11);
    EXPECT_EQ(weapon.GetStateTime(), 0);

    // Setting fire directly after fire_out, with the firing flag down, does not loop: the hook's
    // count stays at 1.
    weapon.SetAction("fire", true, false, 9);
    weapon.OnAnimationEnd();
    EXPECT_EQ(hook.names.size(), 1u);

    weapon.SetAction("death2", true, false, -1);
    weapon.OnAnimationEnd();
    EXPECT_FALSE(enemy.IsPickable());
}

TEST_F(WeaponComponentTest, MeleeDrawsAmongItsBlowsAndACountOfZeroDividesNothing)
{
    // A count of zero is stored as one, so the draw has at least melee1 to choose from and each
    // animation end repeats it.
    weapon.SetMeleeCount(0);
    EXPECT_EQ(weapon.GetMeleeCount(), 1);
    weapon.SetAction("melee1", true, false, 5);
    for (int k = 0; k < 20; ++k)
    {
        weapon.OnAnimationEnd();
        EXPECT_EQ(weapon.GetCurrentAction().name, "melee1");
        EXPECT_EQ(weapon.GetCurrentAction().reportFrame, 5);
    }
    EXPECT_EQ(hook.names.size(), 20u);

    weapon.SetMeleeCount(2);
    int second = 0;
    for (int k = 0; k < 200; ++k)
    {
        weapon.OnAnimationEnd();
        if (weapon.GetMeleeName() == "melee2")
        {
            ++second;
            EXPECT_EQ(weapon.GetCurrentAction().reportFrame, 7);
        }
    }
    // Two equally likely blows give about 100 of 200, with a standard deviation near 7, so these
    // limits lie more than five deviations away.
    EXPECT_GT(second, 60);
    EXPECT_LT(second, 140);
}

TEST_F(WeaponComponentTest, HitsAreIgnoredWhileToldSo)
{
    CPPhysicData data;
    data.SetHolding(true);
    enemy.SetPhysicData(&data);
    weapon.SetIgnoreHits(true);
    // 50 would kill an enemy with 20 health. While hits are ignored, neither the health nor the
    // holding flag may change; the first accepted hit then ends the holding.
    enemy.ApplyDamage(enemyPosition, {1.0f, 0.0f, 0.0f}, 50.0f, false, false);
    EXPECT_FLOAT_EQ(weapon.GetHealth(), 20.0f);
    EXPECT_TRUE(data.IsHolding());
    weapon.SetIgnoreHits(false);
    enemy.ApplyDamage(enemyPosition, {1.0f, 0.0f, 0.0f}, 5.0f, false, false);
    EXPECT_FALSE(data.IsHolding());
    // The data is local to this test while the enemy outlives it, so it is detached before it goes
    // out of scope.
    enemy.SetPhysicData(nullptr);
}

TEST_F(WeaponComponentTest, HitsBleedTheBloodKindAndOilOnlyHurtsOilEnemies)
{
    RecordEffect("blood1");
    RecordEffect("oil1");
    const D3DXVECTOR3 from(1.0f, 0.0f, 0.0f);
    enemy.ApplyDamage(enemyPosition, from, 0.0f, false, true);
    EXPECT_FLOAT_EQ(weapon.GetHealth(), 20.0f);
    EXPECT_TRUE(Starts("oil1").empty());

    enemy.ApplyDamage(enemyPosition, from, 3.0f, false, false);
    EXPECT_FLOAT_EQ(weapon.GetHealth(), 17.0f);
    ASSERT_EQ(Starts("blood1").size(), 1u);
    // Blood flies against the hit direction, scaled by the damage: (1, 0, 0) at 3 gives (-3, 0,
    // 0).
    EXPECT_EQ(Starts("blood1")[0].direction, D3DXVECTOR3(-3.0f, 0.0f, 0.0f));
    // With the fourth argument true the hit still costs 3 health but starts no blood effect.
    enemy.ApplyDamage(enemyPosition, from, 3.0f, true, false);
    EXPECT_EQ(Starts("blood1").size(), 1u);

    weapon.SetBloodKind("oil1");
    enemy.ApplyDamage(enemyPosition, from, 2.0f, false, true);
    // 17 less the bloodless 3 and the oil hit's 2 leaves 12.
    EXPECT_FLOAT_EQ(weapon.GetHealth(), 12.0f);
    EXPECT_EQ(Starts("oil1").size(), 1u);

    // NaN must not spread into the health, and negative damage must not heal.
    enemy.ApplyDamage(enemyPosition, from, NAN, false, false);
    enemy.ApplyDamage(enemyPosition, from, -50.0f, false, false);
    EXPECT_FLOAT_EQ(weapon.GetHealth(), 12.0f);
}

// Follows one death through all its effects, then hits the dead enemy again to show that the
// reward, messages and gibs are not repeated.
TEST_F(WeaponComponentTest, FatalHitPaysBurstsAndReportsOnce)
{
    RecordEffect("gib1");
    RecordEffect("gib2");
    CPScriptTask& gamemenu = Listen("gamemenu");
    CPScriptTask& levelEvents = Listen("level", true);
    weapon.SetGibs(true);
    weapon.SetGibHeight(1.25f);
    const std::int32_t score = race.GameState().GetScore();

    enemy.ApplyDamage(enemyPosition, {1.0f, 0.0f, 0.0f}, 25.0f, true, false);
    EXPECT_TRUE(weapon.IsDead());
    EXPECT_EQ(weapon.GetStateValue(), 44);
    EXPECT_FLOAT_EQ(race.GameState().GetMoney(), 1150.0f);
    EXPECT_EQ(race.GameState().GetScore(), score + 1);
    // The message carries the new total, 1000 + 150, and not the amount gained.
    EXPECT_EQ(Received(gamemenu), std::vector<std::string>{"change_money 1150.00"});
    char place[96];
    std::snprintf(place, sizeof place, "%.2f %.2f %.2f", enemyPosition.x, enemyPosition.y,
                  enemyPosition.z);
    EXPECT_EQ(Received(levelEvents),
              std::vector<std::string>{"enemy_death guard " + std::string(place)});
    EXPECT_FALSE(enemy.IsVisible());
    // Each gib is one of two kinds, so the split can vary and just the sum is bounded, from 5 to
    // 9.
    const std::size_t gibs = Starts("gib1").size() + Starts("gib2").size();
    EXPECT_GE(gibs, 5u);
    EXPECT_LE(gibs, 9u);
    for (const auto& name : {"gib1", "gib2"})
        for (const auto& gib : Starts(name))
        {
            EXPECT_EQ(gib.position, enemyPosition + D3DXVECTOR3(0.0f, 0.0f, 1.25f));
            EXPECT_NEAR(D3DXVec3Length(&gib.direction), 1.0f, 1e-4f);
        }

    // The dead state gets a new value before the second hit. The component then reports 45, while
    // money, messages and gibs stay as the first death left them.
    weapon.SetState(CPWeaponComponent::kStateDead, 45);
    enemy.ApplyDamage(enemyPosition, {1.0f, 0.0f, 0.0f}, 25.0f, true, false);
    EXPECT_FLOAT_EQ(race.GameState().GetMoney(), 1150.0f);
    // The earlier messages were handed over by the first reading, so an empty result means that
    // nothing new was sent.
    EXPECT_TRUE(Received(gamemenu).empty());
    EXPECT_TRUE(Received(levelEvents).empty());
    EXPECT_EQ(Starts("gib1").size() + Starts("gib2").size(), gibs);
    EXPECT_EQ(weapon.GetStateValue(), 45);
}

TEST_F(WeaponComponentTest, FireShotsStartAtTheTurnedMuzzleAndAimAtThePlayer)
{
    RecordEffect("trasser21");
    // Facing -x: a quarter turn from the rest facing +y.
    Face(1.5707964f);
    weapon.SetAttackKind("mgun");
    weapon.SetAction("fire", true, false, 9);
    enemy.UpdateWeapon();
    const auto shots = Starts("trasser21");
    ASSERT_EQ(shots.size(), 1u);
    // The muzzle offset (0, 0.8, 1.5) of record 3 turns with the enemy: a quarter turn takes 0.8
    // along +y to -0.8 along x and leaves the height alone.
    const D3DXVECTOR3 muzzle = enemyPosition + D3DXVECTOR3(-0.8f, 0.0f, 1.5f);
    EXPECT_NEAR(shots[0].position.x, muzzle.x, 1e-4f);
    EXPECT_NEAR(shots[0].position.y, muzzle.y, 1e-4f);
    EXPECT_NEAR(shots[0].position.z, muzzle.z, 1e-4f);
    // The aim runs from the turned muzzle, not from the enemy's position, to a point 0.3 above the
    // car's position.
    D3DXVECTOR3 aim = PlayerPosition() + D3DXVECTOR3(0.0f, 0.0f, 0.3f) - muzzle;
    D3DXVec3Normalize(&aim, &aim);
    EXPECT_NEAR(AngleBetween(shots[0].direction, aim), 0.0f, 1e-3f);
    EXPECT_EQ(shots[0].owner, &enemy);
}

TEST_F(WeaponComponentTest, SpreadShotsLeaveInsideTheirConeEvenAimingStraightDown)
{
    RecordEffect("trasser23");
    RecordEffect("trasser22");
    weapon.SetAction("fire", true, false, 9);
    const D3DXVECTOR3 player = PlayerPosition();
    // Straight above the player car, the aim is straight down.
    weapon.SetAttackRecord(3, {9, {0.0f, 0.0f, 0.0f}, {}, 0.0f, 0.0f});
    // The target is 0.3 above the car, so a muzzle at 20.3 aims along exactly (0, 0, -1). There a
    // cross product with the up axis is zero, and a cone built on it unguarded would give NaN
    // directions.
    for (const D3DXVECTOR3& place : {enemyPosition, player + D3DXVECTOR3(0.0f, 0.0f, 20.3f)})
    {
        enemy.SetPosition(place.x, place.y, place.z);
        enemy.UpdateTransforms();
        D3DXVECTOR3 aim = player + D3DXVECTOR3(0.0f, 0.0f, 0.3f) - place;
        D3DXVec3Normalize(&aim, &aim);
        weapon.SetAttackKind("shotgun");
        enemy.UpdateWeapon();
        weapon.SetAttackKind("hmgun");
        enemy.UpdateWeapon();
        const auto pellets = Starts("trasser23");
        // Each shotgun update fires 8 pellets, and the list keeps those of the earlier place as
        // well: 8, then 16.
        ASSERT_EQ(pellets.size() % 8, 0u);
        for (const auto& pellet : pellets)
        {
            ASSERT_TRUE(std::isfinite(pellet.direction.x));
            EXPECT_NEAR(D3DXVec3Length(&pellet.direction), 1.0f, 1e-4f);
        }
        const auto& last = pellets.back();
        // Earlier pellets had another aim, so just the newest is measured against this one. The
        // cone's half angle is 0.4 radians for the shotgun and 0.1 for the hmgun.
        EXPECT_LE(AngleBetween(last.direction, aim), 0.4f + 1e-4f);
        EXPECT_LE(AngleBetween(Starts("trasser22").back().direction, aim), 0.1f + 1e-4f);
    }
    EXPECT_EQ(Starts("trasser23").size(), 16u);
}

TEST_F(WeaponComponentTest, RocketsFireTwoPlasmaShotsThenASpecialOne)
{
    RecordEffect("plazma_shot2", 1000);
    RecordEffect("srocket2", 1000);
    weapon.SetAttackKind("rocket");
    weapon.SetAction("fire", true, false, 9);
    int special = 0;
    for (int round = 0; round < 60; ++round)
    {
        const std::size_t before = Starts("srocket2").size();
        for (int shot = 1; shot <= 3; ++shot)
        {
            enemy.UpdateWeapon();
            // The first two shots of a round must leave the srocket2 count untouched; just the
            // third may raise it.
            if (shot < 3)
            {
                EXPECT_EQ(Starts("srocket2").size(), before);
            }
        }
        // The count is back at 0 after the third shot, so each round starts the cycle anew.
        EXPECT_EQ(weapon.GetRocketCount(), 0);
        special += static_cast<int>(Starts("srocket2").size() - before);
    }
    // 60 rounds of 3 shots make 180 starts. The third shot is drawn at random and may be plasma
    // too, so the special ones are bounded between 15 and 45 and not fixed at 60.
    EXPECT_EQ(Starts("srocket2").size() + Starts("plazma_shot2").size(), 180u);
    EXPECT_GT(special, 15);
    EXPECT_LT(special, 45);
}

TEST_F(WeaponComponentTest, MeleeBlowLandsOnThePlayerCarWithinReach)
{
    HitRecorder playerHits;
    CPVehicle* player = level->GetPlayerCar();
    player->SetWeaponComponent(&playerHits);
    // Facing the player car (-y), close enough for the longer blow only, its
    // blows' ray at the height of the car's middle.
    enemyPosition.z = player->GetPartsBox().centre.z - 1.5f;
    enemy.SetPosition(enemyPosition.x, enemyPosition.y, enemyPosition.z);
    Face(3.1415927f);
    // Distance along y from the enemy to the near side of the car's box. Blow 1 reaches half a
    // unit less and must miss; blow 2 reaches half a unit more and must land.
    const float gap = enemyPosition.y - player->GetPartsBox().maximum.y;
    weapon.SetAttackRecord(1, {5, {0.0f, gap - 0.5f, 0.0f}, {0.0f, 1.0f, 0.0f}, 10.0f, 6.0f});
    weapon.SetAttackRecord(2, {7, {0.0f, gap + 0.5f, 0.0f}, {0.0f, 1.0f, 0.0f}, 10.0f, 9.0f});
    weapon.SetAction("melee1", true, false, 5);
    enemy.UpdateWeapon();
    EXPECT_TRUE(playerHits.hits.empty());
    weapon.SetAction("melee2", true, false, 7);
    enemy.UpdateWeapon();
    ASSERT_EQ(playerHits.hits.size(), 1u);
    EXPECT_FLOAT_EQ(playerHits.hits[0].amount, 9.0f);
    // The hit is reported at the end of the blow's reach, half a unit inside the box, and not
    // where the ray enters it.
    EXPECT_NEAR(playerHits.hits[0].point.y, enemyPosition.y - gap - 0.5f, 1e-3f);
    // The recorder is local and the car outlives it, so the car must let go of it here.
    player->SetWeaponComponent(nullptr);
}

TEST_F(WeaponComponentTest, ExplodingBlowBlastsAndReportsOnlyOnce)
{
    RecordEffect("rocket_exp2");
    CPScriptTask& levelEvents = Listen("level", true);
    weapon.SetAttackKind("explosion");
    weapon.SetAction("melee1", true, false, 5);
    enemy.UpdateWeapon();
    enemy.UpdateWeapon();
    // Both updates set off a blast, but the death is reported just once and the dead value 44
    // stays.
    EXPECT_EQ(Starts("rocket_exp2").size(), 2u);
    EXPECT_EQ(weapon.GetStateValue(), 44);
    EXPECT_EQ(Received(levelEvents).size(), 1u);
}

TEST_F(WeaponComponentTest, WithoutALevelUpdateDoesNothing)
{
    RecordEffect("trasser21");
    weapon.SetAttackKind("mgun");
    weapon.SetAction("fire", true, false, 9);
    CPLevel* current = g_CurrentLevel;
    g_CurrentLevel = nullptr;
    enemy.UpdateWeapon();
    // Restored before anything else runs, because the fixture still works on this level.
    g_CurrentLevel = current;
    EXPECT_TRUE(Starts("trasser21").empty());
}

TEST_F(WeaponComponentTest, RecordsOutsideOneToThreeOrNotFiniteAreRefused)
{
    const CPWeaponComponent::AttackRecord good{1, {0.0f, 1.0f, 0.0f}, {}, 0.0f, 1.0f};
    EXPECT_FALSE(weapon.SetAttackRecord(0, good));
    EXPECT_FALSE(weapon.SetAttackRecord(4, good));
    CPWeaponComponent::AttackRecord bad = good;
    bad.damage = NAN;
    EXPECT_FALSE(weapon.SetAttackRecord(1, bad));
    // A refused record leaves the stored one as it was: record 1 keeps the fixture's damage of 6.
    EXPECT_EQ(weapon.GetAttackRecord(1).damage, 6.0f);
}

// The player car's tracers, started as its machine gun starts them, kill a
// scripted enemy standing ahead: each hit takes the tracer's damage off the
// enemy's health and bleeds, the fatal one pays the reward and scores once,
// bursts the enemy into gibs and reports its death once; later tracers pay
// nothing more.
TEST_F(WeaponComponentTest, PlayerTracersKillAScriptedEnemy)
{
    CPScriptTask& levelEvents = Listen("level", true);
    CPVehicle* player = level->GetPlayerCar();
    ScriptedEnemy::Options options =
        ScriptedEnemy::Melee(PlayerPosition() + D3DXVECTOR3(0.0f, -15.0f, 0.0f));
    options.name = "guard2";
    options.health = 10.0f;
    options.reward = 70;
    auto guard = std::make_unique<ScriptedEnemy>(options);
    guard->PlaceIn(*level);
    // Money and score are read after the enemy is placed and before the first tracer, so the later
    // differences come from the kill.
    const float money = race.GameState().GetMoney();
    const std::int32_t score = race.GameState().GetScore();
    constexpr float kTracerDamage = 4.0f;

    int fired = 0;
    for (int frame = 0; frame < 120; ++frame)
    {
        // One tracer at frames 0, 10 and so on up to 110, 12 in all. The last has 10 frames left
        // to arrive.
        if (frame % 10 == 0)
        {
            const D3DXVECTOR3 muzzle = PlayerPosition() + D3DXVECTOR3(0.0f, -2.5f, 0.8f);
            const D3DXVECTOR3 aim = options.position + D3DXVECTOR3(0.0f, 0.0f, 1.0f) - muzzle;
            effects.Pool().Play("trasser11", muzzle, aim, -1.0f, player, nullptr);
            ++fired;
        }
        RunFrame(1.0f / 60.0f);
    }
    // Health 10 at 4 a hit: the third tracer kills.
    EXPECT_TRUE(guard->Weapon().IsDead());
    // The dead enemy goes on taking hits: 12 tracers at 4 bring the health from 10 to -38, and
    // each one bleeds. A single miss would break both this and the blood count.
    EXPECT_FLOAT_EQ(guard->Weapon().GetHealth(), 10.0f - kTracerDamage * static_cast<float>(fired));
    EXPECT_EQ(effects.Particles("blood1"), static_cast<std::size_t>(fired));
    EXPECT_FLOAT_EQ(race.GameState().GetMoney(), money + 70.0f);
    EXPECT_EQ(race.GameState().GetScore(), score + 1);
    const std::vector<std::string> deaths = Received(levelEvents);
    ASSERT_EQ(deaths.size(), 1u);
    // Searching backwards from position 0 can match just at the start, so this is a prefix test;
    // the place of death follows the name.
    EXPECT_EQ(deaths[0].rfind("enemy_death guard2 ", 0), 0u) << deaths[0];
    const std::size_t gibs = effects.Particles("gib1") + effects.Particles("gib2");
    EXPECT_GE(gibs, 5u);
    EXPECT_LE(gibs, 9u);
    EXPECT_FALSE(guard->Object().IsVisible());
}

// The host's scripted enemy beside the track: its clock plays the fire
// cycle and its shots reach the player car.
TEST_F(WeaponComponentTest, ScriptedEnemyFiresAtThePassingPlayerCar)
{
    HitRecorder playerHits;
    CPVehicle* player = level->GetPlayerCar();
    player->SetWeaponComponent(&playerHits);
    ScriptedEnemy::Options options =
        ScriptedEnemy::Fire("mgun", PlayerPosition() + D3DXVECTOR3(0.0f, 12.0f, 0.0f));
    // The enemy stands 12 units along +y from the car, so it must face -y to have the car in front
    // of it.
    options.facing = D3DXVECTOR3(0.0f, -1.0f, 0.0f);
    auto guard = std::make_unique<ScriptedEnemy>(options);
    guard->PlaceIn(*level);
    guard->Start();
    // Three seconds at 60 frames each, enough for at least two reports and one restart of the fire
    // action.
    for (int k = 0; k < 180; ++k)
    {
        RunFrame(1.0f / 60.0f);
    }
    EXPECT_GE(guard->Reports(), 2);
    EXPECT_GE(guard->Restarts(), 1);
    EXPECT_FALSE(playerHits.hits.empty());

    // The enemy goes first, then the car drops the recorder, which is about to leave scope while
    // the car stays in the level.
    guard.reset();
    player->SetWeaponComponent(nullptr);
}
} // namespace
