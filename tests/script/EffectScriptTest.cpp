// The effect, bonus-list and weapon-choice script functions, called from Lua
// on the race level. Effects are visuals whose particles a counting type
// receives, so a started effect is seen where its particles start.

#include "core/Random.h"
#include "tests/script/CombatScriptFixture.h"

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
        host.Particles().AddType("glow_a", &glowA);
        host.Particles().AddType("glow_b", &glowB);
        EXPECT_TRUE(RegisterEffect("bonus_a", {"visual", "glow_a", "0.1", "0", "none"}));
        EXPECT_TRUE(RegisterEffect("bonus_b", {"visual", "glow_b", "0.1", "0", "none"}));
        EXPECT_TRUE(RegisterEffect("super", {"visual", "glow_a", "0.1", "0", "none"}));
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
    std::vector<std::string> Placed()
    {
        std::vector<std::string> names;
        names.insert(names.end(), glowA.positions.size(), "bonus_a");
        names.insert(names.end(), glowB.positions.size(), "bonus_b");
        glowA.positions.clear();
        glowB.positions.clear();
        return names;
    }
    static std::vector<std::string> Sorted(std::vector<std::string> names)
    {
        std::sort(names.begin(), names.end());
        return names;
    }

    CountingParticles glowA;
    CountingParticles glowB;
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
    Run("SetBonus(12, -7, 0)");
    EngineSeed(3);
    Run("SetBonus(12, -7, 0) SetBonus(12, -7, 0) SetBonus(12, -7, 0)");
    for (const D3DXVECTOR3& at : glowA.positions)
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
    ASSERT_EQ(glowA.positions.size(), 1u);
    EXPECT_EQ(glowA.positions[0], D3DXVECTOR3(1.0f, 2.0f, 3.0f));
    ASSERT_EQ(glowB.positions.size(), 1u);
    EXPECT_EQ(glowB.positions[0], D3DXVECTOR3(4.0f, 5.0f, 6.0f));
    Placed();

    state.GetCommittedCarSetup().superWeaponCount = 1;
    Run("SmartBomb() SmartBomb()");
    EXPECT_EQ(glowA.positions.size(), 1u) << "one charge, one bomb";
    EXPECT_EQ(state.GetCommittedCarSetup().superWeaponCount, 0);
    Placed();

    StartLevel();
    Run("local x, y, z = GetPosition(player) Shot('bonus_a', player, 0, -10, 0, 1, 2, 3)");
    ASSERT_EQ(glowA.positions.size(), 1u);
    D3DXVECTOR3 expected;
    const D3DXVECTOR3 local(0.0f, -10.0f, 0.0f);
    D3DXVec3TransformCoord(&expected, &local, &Player().GetWorldMatrix());
    EXPECT_NEAR(glowA.positions[0].x, expected.x, 1.0e-3f);
    EXPECT_NEAR(glowA.positions[0].y, expected.y, 1.0e-3f);
    Placed();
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

} // namespace
