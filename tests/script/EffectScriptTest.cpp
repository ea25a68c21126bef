// The effect, bonus-list and weapon-choice script functions, called from Lua
// on the race level. Effects are visuals without particles (particles draw
// random numbers of their own), seen on the effect pool's active list.

#include "core/Random.h"
#include "tests/script/CombatScriptFixture.h"
#include "weapons/PShot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

class EffectScriptTest : public CombatScriptTest
{
protected:
    EffectScriptTest() : CombatScriptTest(1)
    {
        for (const char* name : {"bonus_a", "bonus_b", "super"})
            EXPECT_TRUE(RegisterEffect(name, {"visual", "none", "0.1", "0", "none"}));
    }

    // Checkpoint 0 with the bonus chance and its table; checkpoint 1 with
    // no bonus at all.
    void WriteMission(int chance)
    {
        folder.WriteFile("Data/Levels/m.txt", "1 0 0 0 tank,100 " + std::to_string(chance) +
                                                  " bonus_a,30;bonus_b,50\r\n"
                                                  "1 0 0 0 tank,100 100 \r\n");
        Run("LoadMissionInfo('m.txt')");
        ASSERT_EQ(state.GetCheckpoints().size(), 2u);
    }
    // The names SetBonus places for `calls` calls, by the rule: a first draw
    // of 0 to 99 at most the chance scaled by the second coefficient places
    // a bonus, a second draw picks it from the table (0-29 a, 30-79 b, else
    // none).
    static std::vector<std::string> Expected(int calls, int chance, float coefficient)
    {
        std::vector<std::string> names;
        for (int i = 0; i < calls; ++i)
        {
            if (EngineRand() % 100 > static_cast<int>(coefficient * static_cast<float>(chance)))
                continue;
            const int pick = EngineRand() % 100;
            if (pick < 30)
                names.push_back("bonus_a");
            else if (pick < 80)
                names.push_back("bonus_b");
        }
        return names;
    }
    // The effects started since the last call, by name, and where.
    std::vector<std::string> Placed()
    {
        std::vector<std::string> names;
        positions.clear();
        for (const CPRefPtrT<CPShot>& shot : pool.GetActive())
        {
            names.push_back(shot->GetName());
            positions.push_back(shot->GetShotPosition());
        }
        pool.Update(1.0f);
        return names;
    }
    static std::vector<std::string> Sorted(std::vector<std::string> names)
    {
        std::sort(names.begin(), names.end());
        return names;
    }

    std::vector<D3DXVECTOR3> positions;
};

// Calls within one millisecond draw on: the generator is never reseeded.
TEST_F(EffectScriptTest, SetBonusDrawsOnFromOneGeneratorAndPlacesAtTheGivenPoint)
{
    for (const int chance : {100, 40, 0})
    {
        WriteMission(chance);
        state.SetDifficultyCoefficient(2, 1.0f);
        EngineSeed(11);
        const std::vector<std::string> expected = Expected(200, chance, 1.0f);
        EngineSeed(11);
        Run("for i = 1, 200 do SetBonus(12, -7, 0) end");
        EXPECT_EQ(Sorted(Placed()), Sorted(expected)) << chance;
    }
    WriteMission(100);
    Run("for i = 1, 20 do SetBonus(12, -7, 0) end");
    EXPECT_FALSE(Placed().empty());
    for (const D3DXVECTOR3& at : positions)
        EXPECT_EQ(at, D3DXVECTOR3(12.0f, -7.0f, 0.0f));
}

TEST_F(EffectScriptTest, SetBonusOfACheckpointOutsideTheListChangesNothing)
{
    WriteMission(100);
    EngineSeed(5);
    const int next = EngineRand();
    EngineSeed(5);
    Run("SetBonus(1, 1, -1) SetBonus(1, 1, 2) SetBonus(1, 1, 2147483647) SetBonus(1, 1, 1e300) "
        "SetBonus(1, 1, -1e300)");
    EXPECT_EQ(EngineRand(), next) << "no draw for a checkpoint outside the list";
    Run("SetBonus(1, 1, 1)");
    EXPECT_TRUE(Placed().empty()) << "a checkpoint without a bonus table places nothing";
}

TEST_F(EffectScriptTest, EffectsStartWhereTheScriptSaysAndTheSmartBombSpendsACharge)
{
    Run("Explosion('bonus_a', 1, 2, 3) DirectionalExplosion('bonus_b', 4, 5, 6, 0, 0, 1)");
    EXPECT_EQ(Placed(), (std::vector<std::string>{"bonus_a", "bonus_b"}));
    EXPECT_EQ(positions, (std::vector<D3DXVECTOR3>{{1, 2, 3}, {4, 5, 6}}));

    state.GetCommittedCarSetup().superWeaponCount = 1;
    Run("SmartBomb() SmartBomb()");
    EXPECT_EQ(Placed(), std::vector<std::string>{"super"}) << "one charge, one bomb";
    EXPECT_EQ(state.GetCommittedCarSetup().superWeaponCount, 0);

    StartLevel();
    Run("Shot('bonus_a', player, 0, -10, 0, 1, 2, 3)");
    ASSERT_EQ(Placed(), std::vector<std::string>{"bonus_a"});
    D3DXVECTOR3 expected;
    const D3DXVECTOR3 local(0.0f, -10.0f, 0.0f);
    D3DXVec3TransformCoord(&expected, &local, &Player().GetWorldMatrix());
    EXPECT_NEAR(positions[0].x, expected.x, 1.0e-3f);
    EXPECT_NEAR(positions[0].y, expected.y, 1.0e-3f);
    Run("StopLevel() Shot('bonus_a', player, 0, -10, 0)");
    EXPECT_TRUE(Placed().empty()) << "a stopped level starts no shot";
}

TEST_F(EffectScriptTest, TheBonusListKeepsWhatTheScriptAddsInOrder)
{
    StartLevel();
    Run("AddBonus(player, 3.9) AddBonus(car1, -2) AddBonus(player, 7) "
        "EraseBonus(player) EraseBonus(nil) count = GetBonusesCount() list = GetBonusList() "
        "first, firstNumber = list[1][1], list[1][2] second = list[2][1]");
    EXPECT_EQ(runner.Global<double>("count"), 2.0);
    EXPECT_EQ(runner.Global<void*>("first"), static_cast<CPObject*>(&Opponent(0)));
    EXPECT_EQ(runner.Global<double>("firstNumber"), -2.0);
    EXPECT_EQ(runner.Global<void*>("second"), static_cast<CPObject*>(&Player()));
    Run("ClearBonuses() count = GetBonusesCount()");
    EXPECT_EQ(runner.Global<double>("count"), 0.0);
}

// Slots hold the weapons of the committed setup; stepping skips empty slots
// and wraps, and an empty setup selects no slot.
TEST_F(EffectScriptTest, WeaponsAreChosenAmongTheFilledSlots)
{
    CPCarSetup& setup = state.GetCommittedCarSetup();
    setup.weapon1 = "mgun";
    setup.weapon3 = "shotgun";
    StartLevel();
    Run("SetNextWeapon(player)");
    EXPECT_EQ(Player().GetWeaponSlot(), 2);
    Run("SetNextWeapon(player)");
    EXPECT_EQ(Player().GetWeaponSlot(), 0);
    Run("SetPrevWeapon(player)");
    EXPECT_EQ(Player().GetWeaponSlot(), 2);
    EXPECT_EQ(Player().GetWeaponName(), "shotgun");
    setup.weapon1.clear();
    Run("SetNextWeapon(player)");
    EXPECT_EQ(Player().GetWeaponSlot(), 2) << "the only weapon stays";
    setup.weapon3.clear();
    Run("SetNextWeapon(player) SetShot(player, true)");
    EXPECT_EQ(Player().GetWeaponSlot(), -1);
    EXPECT_FALSE(Player().IsFiring()) << "no slot, no firing";
    Run("SetNextWeapon(nil) SetShot(nil, true) SetCurrentWeapon(player, 'nothing')");
    EXPECT_EQ(Player().GetWeaponObject(), nullptr);
}

// A strike started by the script grows ten units a second until it touches
// a car, then reports the car's script owner; one that meets nothing ends
// after twenty units. The script keeps it running every frame.
TEST_F(EffectScriptTest, ALightningStrikeTouchesACarAndReportsItsOwner)
{
    EXPECT_TRUE(RegisterEffect("sparks", {"visual", "none", "0.1", "0", "none"}));
    Run(R"(
        state = nil
        function events0(task) while SetNextCommand(task) do end end
        events1 = events0
        function striker(task)
            if strike ~= nil and state == 1 then
                frames = frames + 1
                state, owner = UpdateTrasser(strike)
            end
        end
        function Strike(x, y, z, dx, dy, dz)
            strike = StartLighting('enemy', x, y, z, dx, dy, dz)
            state, owner, frames = 1, nil, 0
        end
    )");
    StartLevel();
    runner.AddScriptTask("striker");
    const float lane = -LevelFileBuilder::kPathDepth * 0.5f;
    Place(Player(), -60.0f, lane + 30.0f);
    Place(Opponent(0), 0.0f, lane);
    ASSERT_TRUE(runner.StepFrames(10)) << runner.Error();
    const float carZ = Opponent(0).GetPartsBox().centre.z;
    struct Strike
    {
        double state;
        void* owner;
        double frames;
        bool operator==(const Strike&) const = default;
    };
    std::vector<Strike> strikes;
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        // From 12 units before the car's centre (10 before its back) along +x.
        Run("Strike(-12, " + std::to_string(lane) + ", " + std::to_string(carZ) + ", 1, 0, 0)");
        ASSERT_TRUE(runner.StepFrames(3 * 60)) << runner.Error();
        strikes.push_back({runner.Global<double>("state"), runner.Global<void*>("owner"),
                           runner.Global<double>("frames")});
    }
    EXPECT_EQ(strikes[0].state, 0.0) << "it touched the car";
    EXPECT_EQ(strikes[0].owner, static_cast<CPObject*>(&Opponent(0)));
    // The car's back is 10 units away: the strike reaches it in the frame
    // its length passes 10 at 10 units a second.
    EXPECT_NEAR(strikes[0].frames, 60.0, 2.0);
    EXPECT_EQ(strikes[0], strikes[1]);

    Run("Strike(-12, " + std::to_string(lane) + ", " + std::to_string(carZ) + ", -1, 0, 0)");
    ASSERT_TRUE(runner.StepFrames(3 * 60)) << runner.Error();
    EXPECT_EQ(runner.Global<double>("state"), -1.0) << "nothing within 20 units";
    EXPECT_NEAR(runner.Global<double>("frames"), 121.0, 2.0);
    Run("nothing = UpdateTrasser(nil)");
    EXPECT_EQ(runner.Global<double>("nothing"), -1.0);
}

} // namespace
