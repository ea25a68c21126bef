// The race HUD driven by the race script on the race level while the player
// drives, fires and takes damage: the script calls InitGameInterface once and
// UpdateGameInterface and UpdateTime every frame. Each frame the test works
// out from the car, the level and the game state what the HUD must show (the
// weapon catalogue's ammunition arithmetic, the rounding of the rows, the
// slots of the fitted weapons) and compares it with the quads the device
// stand-in draws and with the screen's texts and cursor.

#include "core/Globals.h"
#include "gui/PInterface.h"
#include "gui/PTextManager.h"
#include "tests/script/CombatScriptFixture.h"
#include "tests/script/HudScreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{

constexpr const char* kRaceScript = R"(
firing = false
throttle = 0
aim = {200, -80, 1}
for i = 0, 1 do
    _G['events' .. i] = function(task) while SetNextCommand(task) do end end
end
function gunner(task)
    SetCarParams(player, throttle, 0)
    SetShot(player, firing)
    if firing then
        SetWeaponPos(aim[1], aim[2], aim[3], nil)
    end
end
hud = CreateInterface('hud', 0)
SilentActivateInterface(hud)
InitGameInterface(hud)
function race(task)
    UpdateGameInterface(hud)
    UpdateTime(hud)
end
)";

constexpr std::int32_t kGunShotsPerLoad = 32;
constexpr std::int32_t kRocketsPerLoad = 8;
constexpr std::int32_t kMines = 5;
constexpr int kAmmunitionRow = 17;
constexpr int kOverheatRow = 12;

// Where a window is drawn: the top-left corner of its quad.
using DrawnWindows = std::map<std::string, std::pair<float, float>>;

// round-half-up(fraction x count) windows of a row of `count`.
int RowLength(float fraction, int count)
{
    return static_cast<int>(std::floor(fraction * static_cast<float>(count) + 0.5f));
}

class RaceHudTest : public CombatScriptTest
{
protected:
    RaceHudTest() : CombatScriptTest(1)
    {
        folder.WriteFile("Data/Interface/hud1024.int", hud_screen::File());
        texts.AddFont("f", hud_screen::EvenFont());
        g_TextManager = &texts;
        AddWeapon("mgun", 1, 10.0f, kGunShotsPerLoad, 7.0f);
        AddWeapon("rlauncher", 1, 50.0f, kRocketsPerLoad, 1.0f);
        PMineItem mine;
        mine.name = "mine1";
        mine.value1 = kMines;
        state.Mines().Add(mine);
        CPCarSetup& setup = state.GetCommittedCarSetup();
        setup.weapon1 = "mgun";
        setup.weapon2 = "rlauncher";
        setup.mine = "mine1";
        setup.armor = "steel";
        setup.engine = "engine2";
        setup.equipment1 = "laser";
        setup.superWeaponCount = 2;
        EXPECT_TRUE(RegisterEffect(
            "trasser11", {"projectile", "150", "300", "1", "none", "none", "world", "none"}));
        EXPECT_TRUE(RegisterEffect("rocket1", {"rocket", "17", "200", "50", "rocket_exp", "none",
                                               "world", "9.8", "none"}));
        EXPECT_TRUE(
            RegisterEffect("rocket_exp", {"explosion", "6", "1", "0", "none", "0.5", "none"}));
        recorder = &host.RecordDraws();
    }
    ~RaceHudTest() override { g_TextManager = nullptr; }

    // The level started with both weapons fitted, the player on the road, the
    // opponent off the line of fire, the HUD made and the race task running
    // after the gunner.
    void StartRace()
    {
        Run(kRaceScript);
        StartLevel();
        FitWeapon("mgun");
        FitWeapon("rlauncher");
        Place(Player(), -20.0f, -LevelFileBuilder::kPathDepth * 0.5f);
        Place(Opponent(0), -20.0f, 40.0f);
        AddGunner();
        runner.AddScriptTask("race");
    }
    void Frame()
    {
        recorder->DropRecords();
        ASSERT_TRUE(runner.StepFrames(1)) << runner.Error();
        host.DrawFrame();
    }
    CPInterface& Hud() { return *static_cast<CPInterface*>(runner.Global<void*>("hud")); }
    std::string Text(const char* name)
    {
        const CPTextElement* element = Hud().FindText(name);
        return element != nullptr ? element->text : "<missing>";
    }

    // The HUD's quads of the frame's draws: the draw whose every quad shows
    // one of the screen's windows.
    DrawnWindows Drawn() const
    {
        for (const D3DDrawRecord& draw : recorder->Draws())
        {
            const std::size_t count = draw.vertices.size() / sizeof(CPRenderVertex);
            if (count == 0 || count % 4 != 0 ||
                count * sizeof(CPRenderVertex) != draw.vertices.size())
                continue;
            std::vector<CPRenderVertex> vertices(count);
            std::memcpy(vertices.data(), draw.vertices.data(), draw.vertices.size());
            DrawnWindows windows;
            for (std::size_t quad = 0; quad < count; quad += 4)
            {
                const std::string name = hud_screen::WindowOfTexture(vertices[quad].texture0.x);
                if (name.empty() || vertices[quad].texture0.y != 0.0f)
                    break;
                windows[name] = {vertices[quad].position.x, vertices[quad].position.y};
            }
            if (windows.size() * 4 == count)
                return windows;
        }
        return {};
    }

    // What the HUD must show, worked out from the car, the setup and the level.
    DrawnWindows Expected()
    {
        const CPCarSetup& setup = state.GetCommittedCarSetup();
        DrawnWindows shown;
        const auto at = [&shown](const std::string& name, const std::string& place) {
            shown[name] = {hud_screen::WindowX(place), hud_screen::WindowY(place)};
        };
        for (const char* name :
             {"steel", "engine2", "laser", "noequipment2", "super1", "super2", "nosuper3"})
            at(name, name);
        const std::string weapons[] = {setup.weapon1, setup.weapon2, setup.weapon3};
        for (int slot = 0; slot < 3; ++slot)
        {
            const std::string slotName = "slot" + std::to_string(slot + 1);
            if (weapons[slot].empty())
                at(slotName, slotName);
            else
                at(weapons[slot] + (slot == Player().GetWeaponSlot() ? "" : "_off"), slotName);
        }
        if (setup.mine.empty())
            at("no_mina", "no_mina");
        else
        {
            at("mines", "mines");
            at(setup.mine, "no_mina");
        }
        const int bullets =
            RowLength(Player().GetAmmunition(Player().GetWeaponSlot()), kAmmunitionRow);
        for (int i = 1; i <= bullets; ++i)
            at("bullet" + std::to_string(i), "bullet" + std::to_string(i));
        const int heat = RowLength(Player().GetEngineTemperature(), kOverheatRow);
        for (int i = 1; i <= heat; ++i)
            at("overheat" + std::to_string(i), "overheat" + std::to_string(i));
        return shown;
    }

    // The texts and the cursor against the car, the level and the score.
    void ExpectTextsAndCursor(const char* cursor)
    {
        char life[16];
        std::snprintf(life, sizeof(life), "%03d", static_cast<int>(Player().GetHealth()));
        EXPECT_EQ(Text("life"), life);
        const float left = g_CurrentLevel->GetTimeLimit();
        char time[16];
        std::snprintf(time, sizeof(time), "%02d:%02d", static_cast<int>(left) / 60,
                      static_cast<int>(left) % 60);
        EXPECT_EQ(Text("time"), time);
        char kills[16];
        std::snprintf(kills, sizeof(kills), "%05d", state.GetScore());
        EXPECT_EQ(Text("kills"), kills);
        EXPECT_EQ(Text("mines"), state.GetCommittedCarSetup().mine.empty() ? "00" : "05");
        EXPECT_EQ(Results("GetCursor(hud)"), Texts{cursor});
    }

    // Frames of the race, the HUD checked after each.
    void RunChecked(int frames, const char* cursor)
    {
        for (int frame = 0; frame < frames && !HasFatalFailure(); ++frame)
        {
            Frame();
            EXPECT_EQ(Drawn(), Expected()) << "frame " << frame;
            ExpectTextsAndCursor(cursor);
        }
    }

    CPTextManager texts;
    D3DDrawRecorder* recorder = nullptr;
};

// The ammunition the catalogue arithmetic leaves after `shots` shots of
// `projectiles` from a load of `perLoad`.
float LoadLeft(int shots, std::int32_t projectiles, std::int32_t perLoad)
{
    const float cost = static_cast<float>(projectiles) / static_cast<float>(perLoad);
    float left = 1.0f;
    for (int i = 0; i < shots; ++i)
        left -= cost;
    return left;
}

} // namespace

TEST_F(RaceHudTest, TheHudFollowsTheCarWhileItDrivesFiresAndTakesDamage)
{
    StartRace();
    g_CurrentLevel->SetTimeLimit(125.9f);
    Run("SetKills(42) SetNextWeapon(player) SetNextWeapon(player)");
    ASSERT_EQ(Player().GetWeaponName(), "mgun");
    Frame();
    EXPECT_EQ(Text("time"), "02:05");
    EXPECT_EQ(Text("kills"), "00042");
    EXPECT_EQ(Text("life"), "100");
    EXPECT_EQ(Text("mines"), "05");
    EXPECT_EQ(Drawn().count("bullet17"), 1u) << "a full load";

    // The machine gun fires for two seconds while the car drives and warms
    // its engine; it takes a hit half way.
    casings.positions.clear();
    Run("throttle = 1 firing = true");
    RunChecked(60, "bullet");
    Run("DamagePlayer(player, 37) SetKills(43)");
    RunChecked(60, "bullet");
    Run("firing = false");
    RunChecked(2, "bullet");
    const int shots = static_cast<int>(casings.positions.size());
    ASSERT_GT(shots, 8);
    EXPECT_EQ(Player().GetAmmunition(0), LoadLeft(shots, 1, kGunShotsPerLoad));
    EXPECT_LT(Player().GetHealth(), 100.0f);
    EXPECT_GT(Player().GetEngineTemperature(), 1.5f / kOverheatRow) << "the heat row shows";
    EXPECT_LT(Drawn().size(), Expected().size() + 1);

    // The rocket launcher in slot 2: its window lights, the gun's goes off,
    // the cursor turns to the rocket; one rocket leaves 7 of 8.
    Run("SetNextWeapon(player)");
    ASSERT_EQ(Player().GetWeaponName(), "rlauncher");
    RunChecked(2, "rocket");
    Run("firing = true");
    RunChecked(20, "rocket");
    Run("firing = false throttle = 0");
    RunChecked(2, "rocket");
    EXPECT_EQ(Player().GetAmmunition(1), LoadLeft(1, 1, kRocketsPerLoad));
    EXPECT_EQ(Drawn().count("bullet15"), 1u);
    EXPECT_EQ(Drawn().count("bullet16"), 0u);

    // Without a mine "no_mina" shows and the count is 00.
    state.GetCommittedCarSetup().mine.clear();
    RunChecked(1, "rocket");
}
