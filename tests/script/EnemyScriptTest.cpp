// A scripted enemy beside the race track, run by a Lua script as a game runs
// it: the enemy's fire cycle shoots at the player car passing by, whose
// script task hears the damage; then the script fires the player's machine
// gun at the enemy until it dies. The test counts from outside: the enemy's
// and the player's tracers started (counting projectiles registered under
// their names), the damage events the player's script hears, the enemy's
// health as its hits take it down, the money and score of the game state, the
// "enemy_death" and "change_money" commands the scripts receive, and the
// blood and gib particles emitted.

#include "core/Random.h"
#include "platform/physics/PhysicsKitRigidBody.h"
#include "tests/script/CombatScriptFixture.h"
#include "tests/support/ScriptedEnemy.h"
#include "world/KitConversions.h"
#include "world/PPhysicData.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

// The player's task keeps the damage the car took and the money changes; the
// level task keeps the enemy deaths; the gunner fires at `aim` while `firing`
// is set.
constexpr const char* kEnemyScript = R"(
player_damage = {}
money_changes = 0
deaths = {}
firing = false
aim = {0, 0, 0}
function events0(task)
    while SetNextCommand(task) do
        local name = GetCurrentCommand(task)
        if name == 'damage' then
            table.insert(player_damage, tonumber((GetCurrentParams(task))))
        elseif name == 'change_money' then
            money_changes = money_changes + 1
        end
    end
end
for i = 1, 5 do
    _G['events' .. i] = function(task) while SetNextCommand(task) do end end
end
function level_events(task)
    while SetNextCommand(task) do
        if GetCurrentCommand(task) == 'enemy_death' then
            table.insert(deaths, table.concat({GetCurrentParams(task)}, ','))
        end
    end
end
function gunner(task)
    SetShot(player, firing)
    if firing then
        SetWeaponPos(aim[1], aim[2], aim[3], nil)
    end
end
)";

constexpr float kPlayerX = -30.0f;
constexpr float kLaneY = -LevelFileBuilder::kPathDepth * 0.5f;
constexpr float kPassingSpeed = 6.0f;
constexpr float kEnemyTracerDamage = 3.0f;
constexpr float kPlayerDamage = 10.0f;
constexpr float kEnemyHealth = 20.0f;
constexpr std::int32_t kReward = 100;

struct EnemyRun
{
    int enemyShots = 0;
    std::vector<double> playerDamage;
    int playerShots = 0;
    float enemyHealth = 0.0f;
    float money = 0.0f;
    std::int32_t score = 0;
    int moneyChanges = 0;
    std::vector<std::string> deaths;
    std::size_t blood = 0;
    std::size_t gibs = 0;
    int enemyShotsAfterDeath = 0;
    bool operator==(const EnemyRun&) const = default;
};

class EnemyScriptTest : public CombatScriptTest
{
protected:
    EnemyScriptTest()
    {
        AddWeapon("mgun", 1, kPlayerDamage, 32, 7.0f);
        state.GetCommittedCarSetup().weapon2 = "mgun";
        EXPECT_TRUE(RegisterCountingProjectile(
            "trasser11", {"projectile", "150", "300", "1", "none", "none", "world", "none"},
            playerShots));
        EXPECT_TRUE(RegisterCountingProjectile(
            "trasser21", {"projectile", "150", "120", "3", "none", "none", "world", "none"},
            enemyShots));
        for (const char* name : {"blood1", "gib1", "gib2"})
        {
            EXPECT_TRUE(RegisterEffect(name, {"visual", name, "0.5", "1", "none"}));
            host.Particles().AddType(name, &particles[name]);
        }
    }

    // Starts the player car rolling along +x at `speed`.
    void Roll(float speed)
    {
        const CPPhysicData* data = Player().GetPhysicData();
        PhysicsKitRigidBody* body = data != nullptr ? data->GetRigidBody() : nullptr;
        ASSERT_NE(body, nullptr);
        body->SetVelocity(ToKit(D3DXVECTOR3(speed, 0.0f, 0.0f)));
    }
    std::size_t Emitted(const std::string& name) { return particles[name].positions.size(); }

    EnemyRun Fight()
    {
        EnemyRun run;
        enemyShots = 0;
        playerShots = 0;
        Run(kEnemyScript);
        StartLevel();
        AddGunner();
        if (!levelTask)
        {
            levelTask = &runner.AddScriptTask("level_events");
            runner.Dispatcher().AddToCategory("level", levelTask);
        }
        FitWeapon("mgun");
        Place(Player(), kPlayerX, kLaneY);
        for (std::size_t i = 0; i < g_CurrentLevel->GetOpponents().size(); ++i)
            Place(Opponent(i), kPlayerX + 10.0f * static_cast<float>(i), kLaneY + 60.0f);
        Run("SetNextWeapon(player)");
        for (auto& [name, counter] : particles)
            counter.positions.clear();

        // The level seeded the generator from the clock.
        EngineSeed(5);
        // Beside the track, ahead of the player, facing the road.
        const D3DXVECTOR3 standing(kPlayerX + 40.0f, kLaneY - 7.0f, 0.0f);
        ScriptedEnemy::Options options = ScriptedEnemy::Fire("mgun", standing);
        options.health = kEnemyHealth;
        options.reward = kReward;
        auto enemy = std::make_unique<ScriptedEnemy>(options);
        enemy->PlaceIn(*g_CurrentLevel);
        enemy->Start();
        const float money = state.GetMoney();
        const std::int32_t score = state.GetScore();

        Roll(kPassingSpeed);
        EXPECT_TRUE(runner.StepFrames(4 * 60)) << runner.Error();
        EXPECT_GE(enemyShots, 2) << "the enemy fires once a second after its first second";
        EXPECT_FALSE(enemy->Weapon().IsDead());

        const D3DXVECTOR3 chest = standing + D3DXVECTOR3(0.0f, 0.0f, 1.0f);
        Run("aim = {" + std::to_string(chest.x) + ", " + std::to_string(chest.y) + ", " +
            std::to_string(chest.z) + "} firing = true");
        for (int frame = 0; frame < 5 * 60 && !enemy->Weapon().IsDead(); ++frame)
            EXPECT_TRUE(runner.StepFrames(1)) << runner.Error();
        Run("firing = false");
        const int shotsAtDeath = enemyShots;
        EXPECT_TRUE(runner.StepFrames(3 * 60)) << runner.Error();

        run.enemyShots = shotsAtDeath;
        run.enemyShotsAfterDeath = enemyShots - shotsAtDeath;
        run.playerDamage = Numbers("unpack(player_damage)");
        run.playerShots = playerShots;
        run.enemyHealth = enemy->Weapon().GetHealth();
        run.money = state.GetMoney() - money;
        run.score = state.GetScore() - score;
        run.moneyChanges = runner.Global<int>("money_changes");
        run.deaths = runner.GlobalList("deaths");
        run.blood = Emitted("blood1");
        run.gibs = Emitted("gib1") + Emitted("gib2");
        enemy.reset();
        Run("firing = false DeleteLevel()");
        EXPECT_TRUE(runner.StepFrames(1)) << runner.Error();
        return run;
    }

    int enemyShots = 0;
    int playerShots = 0;
    std::map<std::string, CountingParticles> particles;
    CPScriptTask* levelTask = nullptr;
};

TEST_F(EnemyScriptTest, AnEnemyBesideTheTrackHurtsThePassingPlayerWhoKillsItOnce)
{
    std::vector<EnemyRun> runs;
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        const EnemyRun run = Fight();
        // Every enemy tracer hits the passing car with its own damage.
        ASSERT_FALSE(run.playerDamage.empty()) << "the player car takes damage";
        EXPECT_EQ(run.playerDamage, std::vector<double>(static_cast<std::size_t>(run.enemyShots),
                                                        static_cast<double>(kEnemyTracerDamage)));
        EXPECT_EQ(run.enemyShotsAfterDeath, 0) << "a dead enemy fires no more";
        // Each of the player's hits takes its damage off the enemy's health
        // and bleeds; the second kills.
        const float hits = (kEnemyHealth - run.enemyHealth) / kPlayerDamage;
        EXPECT_FLOAT_EQ(hits, 2.0f);
        EXPECT_GE(run.playerShots, 2);
        EXPECT_EQ(run.blood, 2u);
        // Reward and score once, one death report, gibs for a blood1 enemy.
        EXPECT_FLOAT_EQ(run.money, static_cast<float>(kReward));
        EXPECT_EQ(run.score, 1);
        EXPECT_EQ(run.moneyChanges, 1);
        ASSERT_EQ(run.deaths.size(), 1u);
        EXPECT_EQ(run.deaths[0].rfind("enemy,", 0), 0u) << run.deaths[0];
        EXPECT_GE(run.gibs, 5u);
        EXPECT_LE(run.gibs, 9u);
        runs.push_back(run);
    }
    EXPECT_EQ(runs[0], runs[1]);
}

} // namespace
