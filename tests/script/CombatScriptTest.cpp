// Car combat run by a Lua script on the race level, as a game script runs it:
// the script chooses the player's weapon, switches firing on and aims at a
// car every frame; each car's script task hears the car's "damage" events and
// lowers its health through DamagePlayer. The tests count what they can see
// from outside the weapon: the tracers started (a counting projectile the
// test registers under the tracer's name), the damage events each car's script
// hears, the rocket's flight and where its explosion starts, and compare them
// with the weapon arithmetic worked out here.

#include "core/Globals.h"
#include "tests/script/CombatScriptFixture.h"
#include "weapons/PShot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{

// Every car's task keeps the damage its car took; the gunner fires the
// player's weapon at `aim_target` (or the point `aim`) while `firing` is set.
constexpr const char* kCombatScript = R"(
damage = {}
deaths = 0
interface_updates = 0
firing = false
aim = {0, 0, 0}
local function listen(task, index)
    while SetNextCommand(task) do
        local name = GetCurrentCommand(task)
        if name == 'damage' then
            local amount = tonumber((GetCurrentParams(task)))
            damage[index] = damage[index] or {}
            table.insert(damage[index], amount)
            if index > 0 then
                DamagePlayer(_G['car' .. index], amount)
            end
        elseif name == 'player_dead' then
            deaths = deaths + 1
        elseif name == 'update_game_interface' then
            interface_updates = interface_updates + 1
        end
    end
end
for i = 0, 5 do
    _G['events' .. i] = function(task) listen(task, i) end
end
function gunner(task)
    SetShot(player, firing)
    if not firing then
        return
    end
    if aim_target then
        local x, y, z = GetPosition(aim_target)
        SetWeaponPos(x, y, z, aim_target)
    else
        SetWeaponPos(aim[1], aim[2], aim[3], nil)
    end
end
)";

constexpr float kPlayerX = -20.0f;
constexpr float kLaneY = -LevelFileBuilder::kPathDepth * 0.5f;

// The shots a full load gives, by the arithmetic of the ammunition: each shot
// costs projectiles / shots per load of the load and needs that much left.
int ShotsInALoad(std::int32_t projectiles, std::int32_t shotsPerLoad)
{
    const float cost = static_cast<float>(projectiles) / static_cast<float>(shotsPerLoad);
    float left = 1.0f;
    int shots = 0;
    while (left >= cost)
    {
        left -= cost;
        ++shots;
    }
    return shots;
}

class MachineGunTest : public CombatScriptTest
{
protected:
    static constexpr float kDamage = 10.0f;
    static constexpr std::int32_t kShotsPerLoad = 32;
    static constexpr float kShotsPerSecond = 7.0f;

    MachineGunTest()
    {
        AddWeapon("mgun", 1, kDamage, kShotsPerLoad, kShotsPerSecond);
        state.GetCommittedCarSetup().weapon2 = "mgun";
        EXPECT_TRUE(RegisterCountingProjectile(
            "trasser11", {"projectile", "150", "300", "1", "none", "none", "world", "none"},
            tracers));
    }

    // The level started, the machine gun fitted and selected, the target 30
    // units ahead of the player and the others off the line of fire.
    void Arm()
    {
        Run(kCombatScript);
        StartLevel();
        AddGunner();
        FitWeapon("mgun");
        Place(Player(), kPlayerX, kLaneY);
        Place(Opponent(0), kPlayerX + 30.0f, kLaneY);
        Place(Opponent(1), kPlayerX, kLaneY + 60.0f);
        Place(Opponent(2), kPlayerX + 20.0f, kLaneY + 60.0f);
        Run("SetNextWeapon(player)");
        casings.positions.clear();
        tracers = 0;
    }
    void Disarm()
    {
        Run("firing = false aim_target = nil DeleteLevel()");
        runner.StepFrames(1);
    }
    int Casings() const { return static_cast<int>(casings.positions.size()); }

    int tracers = 0;
    std::vector<double> DamageOf(int car)
    {
        return Numbers("unpack(damage[" + std::to_string(car) + "] or {})");
    }
};

struct MachineGunRun
{
    int shots = 0;
    std::vector<double> targetDamage;
    int deaths = 0;
    float targetHealth = 0.0f;
    bool operator==(const MachineGunRun&) const = default;
};

TEST_F(MachineGunTest, TracersKillTheTargetAndTheLoadEndsAtItsLastShot)
{
    const int loadShots = ShotsInALoad(1, kShotsPerLoad);
    std::vector<MachineGunRun> runs;
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        Run("damage = {} deaths = 0 interface_updates = 0");
        Arm();
        ASSERT_EQ(Player().GetWeaponName(), "mgun");
        ASSERT_FALSE(Player().IsWeaponEmpty());
        Run("aim_target = car1 firing = true");
        // A load at 7 shots a second lasts under five seconds; a second more
        // lets the last tracers land.
        for (int second = 0; second < 6; ++second)
            ASSERT_TRUE(runner.StepFrames(60)) << runner.Error();

        MachineGunRun run;
        run.shots = tracers;
        run.targetDamage = DamageOf(1);
        run.deaths = static_cast<int>(runner.Global<double>("deaths"));
        run.targetHealth = Opponent(0).GetHealth();
        EXPECT_EQ(run.shots, loadShots) << "the load ends at its last shot";
        EXPECT_EQ(Casings(), run.shots) << "a casing flies for every shot";
        EXPECT_TRUE(Player().IsWeaponEmpty());
        EXPECT_EQ(Player().GetAmmunition(1), 1.0f - static_cast<float>(loadShots) / kShotsPerLoad);
        EXPECT_EQ(run.targetDamage, std::vector<double>(static_cast<std::size_t>(loadShots),
                                                        static_cast<double>(kDamage)))
            << "every tracer hits the standing target once, with the weapon's damage";
        EXPECT_TRUE(DamageOf(0).empty()) << "the player is never hit by its own tracers";
        EXPECT_TRUE(DamageOf(2).empty() && DamageOf(3).empty());
        EXPECT_EQ(run.deaths, 1) << "the target's death is reported once";
        EXPECT_EQ(run.targetHealth, 0.0f);
        EXPECT_GE(runner.Global<double>("interface_updates"), loadShots);

        Run("firing = true");
        ASSERT_TRUE(runner.StepFrames(30)) << runner.Error();
        EXPECT_EQ(tracers, loadShots) << "an empty weapon cannot be switched on";
        EXPECT_FALSE(Player().IsFiring());
        runs.push_back(run);
        Disarm();
    }
    EXPECT_EQ(runs[0], runs[1]);
}

// The weapon fires value 7 shots a second whether frames are long or short,
// and whatever the number of fixed player steps in a frame.
TEST_F(MachineGunTest, TheFireRateHoldsAtEveryFrameRate)
{
    constexpr float kSeconds = 3.0f;
    for (const int framesPerSecond : {30, 60, 144, 30})
    {
        Arm();
        Run("aim = {200, " + std::to_string(kLaneY) + ", 1} firing = true");
        ASSERT_TRUE(runner.StepFrames(static_cast<int>(kSeconds) * framesPerSecond,
                                      1.0f / static_cast<float>(framesPerSecond)))
            << runner.Error();
        const float expected = kShotsPerSecond * kSeconds;
        EXPECT_NEAR(static_cast<float>(tracers), expected, 1.0f)
            << framesPerSecond << " frames per second";
        Disarm();
    }
}

class RocketTest : public CombatScriptTest
{
protected:
    static constexpr float kDamage = 50.0f;
    static constexpr float kRadius = 6.0f;
    static constexpr float kRocketSpeed = 17.0f;
    static constexpr float kGravity = 9.8f;

    RocketTest()
    {
        AddWeapon("rlauncher", 1, kDamage, 8, 1.0f);
        state.GetCommittedCarSetup().weapon1 = "rlauncher";
        EXPECT_TRUE(RegisterEffect("rocket1", {"rocket", "17", "200", "50", "rocket_exp", "none",
                                               "world", "9.8", "none"}));
        EXPECT_TRUE(
            RegisterEffect("rocket_exp", {"explosion", "6", "1", "0", "none", "0.5", "none"}));
    }
};

struct RocketRun
{
    float apex = 0.0f;
    D3DXVECTOR3 launch{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 blast{0.0f, 0.0f, 0.0f};
    std::vector<double> target, beside, far, player;
};

// The distance from a point to a car's box.
float DistanceToBox(const D3DXVECTOR3& point, const CPVehicle& car)
{
    const CPAABox& box = car.GetBoundsBox();
    const D3DXVECTOR3 gap(std::max({box.minimum.x - point.x, 0.0f, point.x - box.maximum.x}),
                          std::max({box.minimum.y - point.y, 0.0f, point.y - box.maximum.y}),
                          std::max({box.minimum.z - point.z, 0.0f, point.z - box.maximum.z}));
    return D3DXVec3Length(&gap);
}

TEST_F(RocketTest, ARocketArcsOntoATargetBeyondThirtyUnitsAndHurtsOnlyWhatIsInItsRadius)
{
    std::vector<RocketRun> runs;
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        Run(kCombatScript);
        StartLevel();
        AddGunner();
        FitWeapon("rlauncher");
        const float muzzleX = kPlayerX + kGunForward + kFlareForward;
        const float targetX = muzzleX + 32.0f;
        Place(Player(), kPlayerX, kLaneY);
        Place(Opponent(0), targetX, kLaneY);
        Place(Opponent(1), targetX, kLaneY + 4.0f);
        Place(Opponent(2), targetX, kLaneY + 16.0f);
        Run("SetNextWeapon(player)");
        ASSERT_EQ(Player().GetWeaponName(), "rlauncher");
        ASSERT_TRUE(runner.StepFrames(30)) << runner.Error() << "the cars settle";

        Run("aim_target = car1 firing = true");
        RocketRun run;
        bool blasted = false;
        for (int frame = 0; frame < 4 * 60; ++frame)
        {
            if (frame == 30)
                Run("firing = false");
            ASSERT_TRUE(runner.StepFrames(1)) << runner.Error();
            for (const CPRefPtrT<CPShot>& shot : pool.GetActive())
            {
                if (shot->GetName() == "rocket1" && run.apex == 0.0f)
                    run.launch = shot->GetDirection();
                if (shot->GetName() == "rocket1")
                    run.apex = std::max(run.apex, shot->GetPosition().z);
                if (shot->GetName() == "rocket_exp" && !blasted)
                {
                    run.blast = shot->GetShotPosition();
                    blasted = true;
                }
            }
        }
        ASSERT_TRUE(blasted) << "the rocket exploded";
        EXPECT_EQ(pool.CountActive("rocket1"), 0u);
        // Beyond 289 / 9.8 units the launcher lobs at its steepest reach, 45
        // degrees above the horizontal aim.
        const float launchLength = D3DXVec3Length(&run.launch);
        ASSERT_GT(launchLength, 0.0f);
        EXPECT_NEAR(run.launch.z / launchLength, std::sin(0.7853982f), 1.0e-3f);
        EXPECT_NEAR(run.launch.y / launchLength, 0.0f, 1.0e-3f) << "straight at the target";
        // A lob at 45 degrees and 17 units a second climbs v^2 / 4g above the muzzle.
        const float muzzleZ = Player().GetPosition().z + kGunHeight;
        EXPECT_GT(run.apex, muzzleZ + 0.8f * kRocketSpeed * kRocketSpeed / (4.0f * kGravity));
        EXPECT_LT(DistanceToBox(run.blast, Opponent(0)), 1.0f) << "it explodes at the target";
        run.target = Numbers("unpack(damage[1] or {})");
        run.beside = Numbers("unpack(damage[2] or {})");
        run.far = Numbers("unpack(damage[3] or {})");
        run.player = Numbers("unpack(damage[0] or {})");
        ASSERT_EQ(run.target.size(), 1u);
        ASSERT_EQ(run.beside.size(), 1u);
        const float besideDistance = DistanceToBox(run.blast, Opponent(1));
        ASSERT_LT(besideDistance, kRadius);
        EXPECT_GT(run.target[0], run.beside[0]) << "the nearer car is hurt more";
        EXPECT_GT(run.beside[0], 0.0);
        EXPECT_GE(DistanceToBox(run.blast, Opponent(2)), kRadius);
        EXPECT_TRUE(run.far.empty()) << "nothing beyond the radius is hurt";
        EXPECT_TRUE(run.player.empty());
        runs.push_back(run);
        Run("firing = false aim_target = nil DeleteLevel()");
        ASSERT_TRUE(runner.StepFrames(1));
    }
    EXPECT_EQ(runs[0].target, runs[1].target);
    EXPECT_EQ(runs[0].beside, runs[1].beside);
    EXPECT_NEAR(runs[0].apex, runs[1].apex, 1.0e-3f);
}

} // namespace
