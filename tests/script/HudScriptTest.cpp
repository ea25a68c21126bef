// The HUD's time text and health bar, the cameras and the lens flare, driven from Lua on the small
// level through the script runner, with the test host's frame drawing.

#include "Render/PPerspectiveCamera.h"
#include "Render/PRender.h"
#include "core/ConfigSettings.h"
#include "core/PObject.h"
#include "gui/PInterface.h"
#include "gui/PLensFlare.h"
#include "gui/PTextManager.h"
#include "level/PCamera.h"
#include "tests/script/HudScreen.h"
#include "tests/script/LevelScriptFixture.h"
#include "tests/support/LittleEndianBytes.h"
#include "tests/support/MeshFileBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

constexpr const char* kFlareList = "flare.tga\t0\t1\t1\t16777215\t32\t32\t0\t0\n"
                                   "flare.tga\t50\t0.5\t0.5\t16777215\t32\t32\t32\t0\n"
                                   "flare.tga\t100\t2\t2\t16777215\t32\t32\t64\t0\n";

class HudScriptTest : public LevelScriptTest
{
protected:
    HudScriptTest()
    {
        folder.WriteFile("Data/Interface/hud1024.int", hud_screen::File());
        folder.WriteFile("Data/Interface/lensflare2.int", kFlareList);
        texts.AddFont("f", hud_screen::EvenFont());
        g_TextManager = &texts;
    }
    ~HudScriptTest() override { g_TextManager = nullptr; }

    void StartLevel()
    {
        LoadLevel();
        // The chase camera follows the player car without turning by itself.
        Run("SetUpdateTime(true) StartLevel() SetCameraPlayer(false) SetTemp(1)");
        for (int frame = 0; frame < 90; ++frame)
            Frame();
    }
    // One frame: the frame loop with the level's tick, then the frame draw.
    void Frame()
    {
        m_now += 16;
        ASSERT_TRUE(runner.StepFrames(1)) << runner.Error();
        host.DrawFrame();
    }
    std::string Text(const char* name)
    {
        const CPInterface* screen = static_cast<CPInterface*>(runner.Global<void*>("hud"));
        const CPTextElement* element =
            screen != nullptr ? const_cast<CPInterface*>(screen)->FindText(name) : nullptr;
        return element != nullptr ? element->text : "<missing>";
    }
    CPLensFlare& Flare() { return *g_CurrentLevel->GetLensFlare(); }
    const CPPerspectiveCamera& MainView() { return g_CurrentLevel->GetCamera()->GetMainView(); }
    // The screen pixel of a world point through the main view, measured here.
    D3DXVECTOR2 Project(const D3DXVECTOR3& point)
    {
        D3DXVECTOR4 clip;
        D3DXVec3Transform(&clip, &point, &MainView().GetViewProjectionMatrix());
        return {(clip.x / clip.w + 1.0f) * 0.5f * static_cast<float>(g_ScreenWidth),
                (1.0f - clip.y / clip.w) * 0.5f * static_cast<float>(g_ScreenHeight)};
    }
    // The script's sun: `distance` along the view from the eye, raised by `rise`.
    void PlaceSun(float distance, float rise)
    {
        const D3DXVECTOR3 eye = MainView().GetEye();
        D3DXVECTOR3 look = MainView().GetTarget() - eye;
        D3DXVec3Normalize(&look, &look);
        const D3DXVECTOR3 sun = eye + look * distance + D3DXVECTOR3(0.0f, 0.0f, rise);
        Run("SetLensFlare(" + std::to_string(sun.x / 10.0f) + "," + std::to_string(sun.y / 10.0f) +
            "," + std::to_string(sun.z / 10.0f) + ")");
        ASSERT_NE(g_CurrentLevel->GetLensFlare(), nullptr);
        Flare().SetClock([this] { return m_now; });
    }

    CPTextManager texts;
    DWORD m_now = 0;
};

std::size_t LiveLensFlares()
{
    std::size_t count = 0;
    for (const CPObject* object : g_ObjectRegistry().Objects())
        count += dynamic_cast<const CPLensFlare*>(object) != nullptr ? 1 : 0;
    return count;
}

} // namespace

TEST_F(HudScriptTest, TheTimeTextKeepsItsFormWhateverTheLimit)
{
    StartLevel();
    Run("hud = CreateInterface('hud', 0)");
    const std::pair<float, const char*> cases[] = {
        {125.9f, "02:05"},  {-5.0f, "00:00"},     {std::nanf(""), "00:00"},
        {1e30f, "5999:59"}, {-INFINITY, "00:00"}, {59.99f, "00:59"},
    };
    for (const auto& [limit, text] : cases)
    {
        g_CurrentLevel->SetTimeLimit(limit);
        Run("UpdateTime(hud)");
        EXPECT_EQ(Text("time"), text) << limit;
    }
}

TEST_F(HudScriptTest, TheHealthBarSitsOnACarInViewAndNowhereElse)
{
    StartLevel();
    runner.SetGlobalObject("player", g_CurrentLevel->GetPlayerCar());
    const std::vector<double> bar = Numbers("GetHelthBarCoord(player)");
    ASSERT_EQ(bar.size(), 3u);
    EXPECT_NEAR(bar[2], 47.001317, 1e-5);
    EXPECT_GT(bar[0], 0.0);
    EXPECT_LT(bar[0], g_ScreenWidth);
    EXPECT_GT(bar[1], 0.0);
    EXPECT_LT(bar[1], g_ScreenHeight);

    const D3DXVECTOR3 eye = MainView().GetEye();
    const D3DXVECTOR3 behind = eye + (eye - MainView().GetTarget());
    for (const D3DXVECTOR3& place : {eye, behind})
    {
        g_CurrentLevel->GetPlayerCar()->SetPosition(place.x, place.y, place.z);
        g_CurrentLevel->GetPlayerCar()->UpdateTransforms();
        EXPECT_EQ(Numbers("GetHelthBarCoord(player)"), (std::vector<double>{-100.0, -100.0, 0.0}));
    }
    EXPECT_EQ(Numbers("GetHelthBarCoord(nil)"), (std::vector<double>{-100.0, -100.0, 0.0}));
}

TEST_F(HudScriptTest, CamerasCycleAndAgreeWithTheChaseCamera)
{
    StartLevel();
    EXPECT_EQ(Numbers("ChangeGameCamera(), ChangeGameCamera(), ChangeGameCamera()"),
              (std::vector<double>{1.0, 2.0, 0.0}));
    EXPECT_EQ(Numbers("GetCameraPlayer()"), std::vector<double>{0.0});
    Run("SetCameraPlayer(true)");
    EXPECT_EQ(g_CurrentLevel->GetCameraMode(), 1);
    Run("SetCameraPlayer(false)");

    const CPCamera& camera = *g_CurrentLevel->GetCamera();
    Run("SetCamera(true)");
    EXPECT_EQ(g_CurrentLevel->GetAutomaticCameraChoice(), 1);
    const float pitch = camera.GetPitch();
    EXPECT_TRUE(pitch == -0.2617994f || pitch == -1.5707964f) << pitch;

    Run("SetCameraPos(1, 2, 3) SetCameraZAngle(0.5)");
    EXPECT_EQ(camera.GetPivot(), D3DXVECTOR3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(Numbers("GetCameraZAngle()"), std::vector<double>{0.5});
    Frame();
    const std::vector<double> positions = Numbers("GetCameraPositions()");
    ASSERT_EQ(positions.size(), 6u);
    const D3DXVECTOR3& eye = camera.GetMainView().GetEye();
    EXPECT_EQ(positions[0], eye.x);
    EXPECT_EQ(positions[1], eye.y);
    EXPECT_EQ(positions[2], eye.z);
    EXPECT_EQ(positions[3], camera.GetPivot().x);
    EXPECT_EQ(positions[5], camera.GetPivot().z);

    Run("SetFOV(90)");
    const float set = camera.GetFieldOfView();
    for (const char* refused : {"0", "-10", "181", "0/0", "1e400"})
    {
        Run(std::string("SetFOV(") + refused + ")");
        EXPECT_EQ(camera.GetFieldOfView(), set) << refused;
    }
    EXPECT_EQ(Numbers("GetFov1(), GetFov2()").size(), 2u);
}

TEST_F(HudScriptTest, CheckVisibleIsTrueInViewAndFalseBehindTheCamera)
{
    StartLevel();
    CPVehicle* car = g_CurrentLevel->GetPlayerCar();
    runner.SetGlobalObject("player", car);
    EXPECT_EQ(Numbers("CheckVisible(player)"), std::vector<double>{1.0});
    const D3DXVECTOR3 eye = MainView().GetEye();
    const D3DXVECTOR3 behind = eye + (eye - MainView().GetTarget()) * 20.0f;
    car->SetPosition(behind.x, behind.y, behind.z);
    car->UpdateTransforms();
    EXPECT_EQ(Numbers("CheckVisible(player)"), std::vector<double>{0.0});
    EXPECT_EQ(Numbers("CheckVisible(nil)"), std::vector<double>{0.0});
}

// With the sun in view the sprites sit along the sun-centre line at their
// factors and fade in over frames; once the sun is behind the view they fade
// out.
TEST_F(HudScriptTest, TheLensFlareFadesInAlongTheSunLineAndOutOnceTheSunIsBehind)
{
    StartLevel();
    PlaceSun(300.0f, 60.0f);
    std::vector<float> alphas;
    for (int frame = 0; frame < 20; ++frame)
    {
        Frame();
        alphas.push_back(Flare().GetAlpha());
    }
    ASSERT_TRUE(Flare().IsSunVisible());
    EXPECT_GT(alphas[1], alphas[0]);
    EXPECT_LT(alphas[5], 255.0f) << "a fade, not a pop";
    EXPECT_FLOAT_EQ(alphas.back(), 255.0f);

    const D3DXVECTOR2 sun = Project(g_CurrentLevel->GetSunPosition());
    EXPECT_NEAR(Flare().GetLightX(), sun.x, 1.0f);
    EXPECT_NEAR(Flare().GetLightY(), sun.y, 1.0f);
    const float cx = static_cast<float>(g_ScreenWidth / 2 - Flare().GetLightX());
    for (std::size_t i = 0; i < Flare().GetFlares().size(); ++i)
    {
        const CPLensFlare::Flare& flare = Flare().GetFlares()[i];
        const CPWindow& sprite = *Flare().GetDrawList()[i].Get();
        EXPECT_NEAR(sprite.GetX() + static_cast<float>(flare.halfWidth),
                    static_cast<float>(Flare().GetLightX()) +
                        cx * static_cast<float>(flare.record.factor) / 50.0f,
                    1.0f)
            << i;
        EXPECT_EQ(sprite.GetColour() >> 24, 255u);
    }

    // The car drives on past the sun, which the chase camera then has behind it.
    CPVehicle* car = g_CurrentLevel->GetPlayerCar();
    D3DXVECTOR3 look = MainView().GetTarget() - MainView().GetEye();
    look.z = 0.0f;
    D3DXVec3Normalize(&look, &look);
    const D3DXVECTOR3 past = car->GetPosition() + look * 400.0f;
    runner.SetGlobalObject("player", car);
    Run("SetPosition(player, " + std::to_string(past.x) + ", " + std::to_string(past.y) + ", " +
        std::to_string(car->GetPosition().z) + ")");
    bool faded = false;
    for (int frame = 0; frame < 180 && Flare().GetAlpha() > 0.0f; ++frame)
    {
        Frame();
        faded = faded || (Flare().GetAlpha() > 0.0f && Flare().GetAlpha() < 255.0f);
    }
    EXPECT_FALSE(Flare().IsSunVisible());
    EXPECT_FLOAT_EQ(Flare().GetAlpha(), 0.0f);
    EXPECT_TRUE(faded) << "faded out over frames";
}

// What of the level lies between the eye and the sun hides the flare: the ray
// toward the sun is cast through the level. Here the sun sits just beyond the
// player's car as the chase camera sees it.
TEST_F(HudScriptTest, TheCarBetweenTheEyeAndTheSunHidesTheFlare)
{
    StartLevel();
    const D3DXVECTOR3 eye = MainView().GetEye();
    const CPAABox& box = g_CurrentLevel->GetPlayerCar()->GetPartsBox();
    const D3DXVECTOR3 centre = (box.minimum + box.maximum) * 0.5f;
    D3DXVECTOR3 toCar = centre - eye;
    const float distance = D3DXVec3Length(&toCar);
    D3DXVec3Normalize(&toCar, &toCar);
    const D3DXVECTOR3 sun = eye + toCar * (distance + 1.0f);
    ASSERT_GT(sun.z, 0.0f);
    const D3DXVECTOR2 onScreen = Project(sun);
    ASSERT_TRUE(onScreen.x > 0.0f && onScreen.x < g_ScreenWidth && onScreen.y > 0.0f &&
                onScreen.y < g_ScreenHeight);
    Run("SetLensFlare(" + std::to_string(sun.x / 10.0f) + "," + std::to_string(sun.y / 10.0f) +
        "," + std::to_string(sun.z / 10.0f) + ")");
    Flare().SetClock([this] { return m_now; });
    for (int frame = 0; frame < 20; ++frame)
    {
        Frame();
        EXPECT_FALSE(Flare().IsSunVisible()) << frame;
    }
    EXPECT_FLOAT_EQ(Flare().GetAlpha(), 0.0f);
    EXPECT_NEAR(Flare().GetLightX(), onScreen.x, 8.0f) << "placed where the hidden sun is";
}

TEST_F(HudScriptTest, ASecondLensFlareReplacesTheFirstAndDebugLinesAreBounded)
{
    const std::size_t before = LiveLensFlares();
    StartLevel();
    Run("SetLensFlare(1, 2, 3) SetLensFlare(4, 5, 6)");
    EXPECT_EQ(LiveLensFlares(), before + 1);
    EXPECT_EQ(g_CurrentLevel->GetSunPosition(), D3DXVECTOR3(40.0f, 50.0f, 60.0f));
    Run("SetLensFlare(1e38, -1e38, 0/0)");
    EXPECT_TRUE(std::isfinite(g_CurrentLevel->GetSunPosition().x));
    EXPECT_TRUE(std::isfinite(g_CurrentLevel->GetSunPosition().y));

    Run("for i = 1, 10000 do DrawLine(0, 0, 0, i, 1, 1) end");
    EXPECT_EQ(g_Render->GetDebugLines().size(), 2u * 4096u);
    Frame();
    EXPECT_TRUE(g_Render->GetDebugLines().empty()) << "the frame draws and clears them";
    Run("DrawLine(0, 0, 0, 1, 1, 1)");
    EXPECT_EQ(g_Render->GetDebugLines().size(), 2u);
    Run("StopLevel()");
    EXPECT_EQ(LiveLensFlares(), before);
}

namespace
{

// A level with two walls, kWallWide across and kWallHigh tall, standing
// across the lines x = kWallXs, one ahead of the player's start and one
// behind it, beside its lane at y = kWallY.
class WallFlareTest : public HudScriptTest
{
protected:
    static constexpr float kWallXs[] = {-70.0f, 50.0f};
    static constexpr float kWallY = -50.0f;
    static constexpr float kWallWide = 30.0f;
    static constexpr float kWallHigh = 40.0f;
    static constexpr float kWallThick = 1.0f;

    WallFlareTest()
    {
        MeshFileBuilder::Node wall;
        wall.name = "wall";
        const float half = kWallWide * 0.5f;
        wall.vertices = {FixtureVertex(0.0f, -half, 0.0f), FixtureVertex(0.0f, half, 0.0f),
                         FixtureVertex(0.0f, half, kWallHigh),
                         FixtureVertex(0.0f, -half, kWallHigh)};
        // Both windings, so the wall shows from either side; its part box,
        // a wall of kWallThick, is what rays meet.
        wall.indices = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
        wall.partBoxes = {{D3DXVECTOR3(0.0f, 0.0f, kWallHigh * 0.5f),
                           D3DXVECTOR3(kWallThick * 0.5f, half, kWallHigh * 0.5f)}};
        folder.WriteFile("Data/Meshes/wall.msh",
                         MeshFileBuilder(MeshFileBuilder::Variant::kPlain).Add(wall).Bytes());
        folder.WriteFile("Data/Meshes/wall.rdf", "type=wall.msh\n");
        LevelFileBuilder level = LevelFileBuilder::SmallLevel();
        level.Add({"wall1", {kWallXs[0], kWallY, 0.0f}});
        level.Add({"wall2", {kWallXs[1], kWallY, 0.0f}});
        LevelFileBuilder::WriteSmallLevel(folder, level);
    }

    // Whether the segment from the eye to the sun crosses a wall, measured
    // here from the walls' places and size.
    static bool WallBetween(const D3DXVECTOR3& eye, const D3DXVECTOR3& sun)
    {
        for (const float wallX : kWallXs)
        {
            if ((eye.x - wallX) * (sun.x - wallX) >= 0.0f)
                continue;
            const float t = (wallX - eye.x) / (sun.x - eye.x);
            const D3DXVECTOR3 at = eye + (sun - eye) * t;
            if (std::fabs(at.y - kWallY) <= kWallWide * 0.5f && at.z >= 0.0f && at.z <= kWallHigh)
                return true;
        }
        return false;
    }
    bool SunOnScreen()
    {
        const D3DXVECTOR2 sun = Project(g_CurrentLevel->GetSunPosition());
        return sun.x > 0.0f && sun.x < g_ScreenWidth && sun.y > 0.0f && sun.y < g_ScreenHeight;
    }
    void MovePlayer(float x, float y)
    {
        Run("SetPosition(player, " + std::to_string(x) + ", " + std::to_string(y) + ", " +
            std::to_string(g_CurrentLevel->GetPlayerCar()->GetPosition().z) + ")");
    }
    // Frames until the flare has faded out (at most three seconds); true when
    // it went through partial alphas on the way.
    bool FadeOut()
    {
        bool partial = false;
        for (int frame = 0; frame < 180 && Flare().GetAlpha() > 0.0f; ++frame)
        {
            Frame();
            partial = partial || (Flare().GetAlpha() > 0.0f && Flare().GetAlpha() < 255.0f);
        }
        return partial;
    }
    void FadeIn()
    {
        for (int frame = 0; frame < 180 && Flare().GetAlpha() < 255.0f; ++frame)
            Frame();
    }
};

} // namespace

// The sun shines past the walls, then the car moves over so that a wall
// stands between the eye and the sun: the flare fades out while the sun is
// still on the screen. Back in the clear it fades in again, and once the car
// turns round it fades out too.
TEST_F(WallFlareTest, DrivingBehindAWallOrTurningAwayFadesTheFlareOut)
{
    StartLevel();
    runner.SetGlobalObject("player", g_CurrentLevel->GetPlayerCar());
    PlaceSun(300.0f, 60.0f);
    const D3DXVECTOR3 sun = g_CurrentLevel->GetSunPosition();
    FadeIn();
    ASSERT_FALSE(WallBetween(MainView().GetEye(), sun));
    ASSERT_TRUE(Flare().IsSunVisible());
    ASSERT_FLOAT_EQ(Flare().GetAlpha(), 255.0f);

    const D3DXVECTOR3 start = g_CurrentLevel->GetPlayerCar()->GetPosition();
    MovePlayer(start.x, kWallY);
    EXPECT_TRUE(FadeOut()) << "faded out over frames";
    EXPECT_TRUE(WallBetween(MainView().GetEye(), sun)) << "the wall stands in the sun's way";
    EXPECT_TRUE(SunOnScreen()) << "hidden by the wall, not by the view";
    EXPECT_FALSE(Flare().IsSunVisible());
    EXPECT_FLOAT_EQ(Flare().GetAlpha(), 0.0f);

    MovePlayer(start.x, start.y);
    FadeIn();
    ASSERT_FALSE(WallBetween(MainView().GetEye(), sun));
    EXPECT_FLOAT_EQ(Flare().GetAlpha(), 255.0f) << "back in the clear";

    // The car turns round, to face along -x or +x, whichever the view faces
    // away from, and the chase camera follows it.
    const bool viewAlongX = MainView().GetTarget().x > MainView().GetEye().x;
    Run(std::string("SetRotation(player, 0, 0, ") + (viewAlongX ? "-" : "") + "1.5707964)");
    EXPECT_TRUE(FadeOut()) << "faded out over frames";
    const D3DXVECTOR3 look = MainView().GetTarget() - MainView().GetEye();
    const D3DXVECTOR3 toSun = sun - MainView().GetEye();
    EXPECT_LT(D3DXVec3Dot(&look, &toSun), 0.0f) << "the view has turned away from the sun";
    EXPECT_FALSE(Flare().IsSunVisible());
    EXPECT_FLOAT_EQ(Flare().GetAlpha(), 0.0f);
}
