/*
 * Writes small sky descriptions as text files, loads them into a CPDynamicSky and checks what it
 * then holds, draws on the recorded device and hands to the renderer, the level and the global sun
 * position. SkyText and KeyframeText build the descriptions from strings, so a test changes just
 * the fields it is about and can also write malformed ones. DynamicSkyTest supplies the folder,
 * the device and the sky; a test loads first and then steps time with Update. The default time
 * scale is 2, so Update(0.5f) moves the day on by one second. LevelSkyTest reaches the sky through
 * a level load instead.
 */
#include "DynamicSky/PDynamicSky.h"
#include "DynamicSky/PSkyLayer.h"
#include "DynamicSky/SkyOutputs.h"
#include "Render/PDeviceListener.h"
#include "Render/PRender.h"
#include "Render/PSceneLoader.h"
#include "career/PGameState.h"
#include "core/Globals.h"
#include "core/PLog.h"
#include "level/PLevel.h"
#include "tests/sky/SkyDrawHost.h"
#include "tests/sky/SkyFolderText.h"
#include "tests/support/LevelFileBuilder.h"
#include "tests/support/RenderTestHost.h"
#include "tests/support/ScopedLevelGlobals.h"
#include "tests/support/ScopedRuntime.h"
#include "tests/support/TempFolder.h"
#include "world/PPhysicsWorld.h"

#include "tests/support/DrawnVertexValues.h"

#include <gtest/gtest.h>

#include <cmath>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using Colour = CPSkyKeyframe::Colour;

// The smallest effect source the tests need: one technique with an empty pass, enough for a
// non-null effect to be created from it.
constexpr const char* kEffect = "texture tex0;\ntechnique Sky { pass P0 { } }\n";

// The fields are strings so that a test can write text that is no number, or a number no float can
// hold, exactly as it would stand in a file.
struct KeyframeText
{
    std::string duration = "10";
    // Colour and alpha values use the 0 to 255 scale: 200 shows up as 0xC8 in the top byte of the
    // dome's vertex colours.
    std::string alpha = "200";
    std::string rotation = "0";
    // Counted from 1 in the text but from 0 once loaded, so "3" becomes channel 2, which is blue.
    std::string tint = "3";
    // One entry per gradient stop. A test that changes SkyText::stops and expects the load to
    // succeed must resize this in every keyframe, because the file is read by position.
    std::vector<std::string> gradient = {"0 100 200", "100 50 250"};
    std::string light = "100 100 100";
    std::string ambient = "20 40 60";
    std::string fog = "10 20 30";
    std::string brighten = "0";
    // Per layer: angle, effect index, scale, texture flag.
    std::vector<std::vector<std::string>> layers;
};

// A sky description: 15 header lines, the keyframes, the layers and the cloud sets.
struct SkyText
{
    // Day seconds per second of frame time. The expected values in the timing tests all rest on
    // this 2.
    std::string timeScale = "2";
    std::string start = "0";
    std::string radius = "100";
    std::string height = "1";
    // Eight segments are a small dome that can be checked by hand: 8 / 4 + 1 = 3 rings of 8 + 1 =
    // 9 vertices, 27 in all.
    std::string segments = "8";
    std::string centre = "0 0 0";
    std::string texture = "none.tga";
    std::string effect = "none.fx";
    std::string stops = "2";
    std::vector<KeyframeText> keyframes = {KeyframeText{}};
    // Orbit axis, half-size, radius, phase and texture names of each layer.
    std::vector<std::vector<std::string>> layers;
    // The weather states name their sets by these same file names.
    std::vector<std::string> cloudSets;
    // Many tests never write this file, and the load still succeeds without it.
    std::string weather = "weather.txt";
    // Counts written in place of the real ones when set.
    std::string keyframeCount;
    std::string layerCount;

    // Writes the values in the order the loader reads them. The words in front only help a human
    // reader, so moving a line changes its meaning even though its label moves with it.
    std::string Text() const
    {
        std::ostringstream text;
        text << "// a sky\ntimescale " << timeScale << "\nstart " << start << "\nradius " << radius
             << "\nheight " << height << "\nsegments " << segments << "\ncentre " << centre
             << "\ntexture " << texture << "\neffect " << effect << "\nstops " << stops
             << "\nkeyframes "
             << (keyframeCount.empty() ? std::to_string(keyframes.size()) : keyframeCount)
             << "\nlayers " << (layerCount.empty() ? std::to_string(layers.size()) : layerCount)
             << "\nlayerfx0 layer0.fx\nlayerfx1 layer1.fx\nclouds " << cloudSets.size()
             << "\nweather " << weather << "\n";
        for (const KeyframeText& keyframe : keyframes)
            WriteKeyframe(text, keyframe);
        for (const std::vector<std::string>& layer : layers)
        {
            // The first four entries are fixed values and the rest are texture names, so a layer
            // needs at least four entries for the subtraction to give a true count.
            text << "axis " << layer[0] << "\nsize " << layer[1] << "\norbit " << layer[2]
                 << "\nphase " << layer[3] << "\ntextures " << layer.size() - 4 << "\n";
            for (std::size_t i = 4; i < layer.size(); ++i)
                text << "texture " << layer[i] << "\n";
        }
        for (const std::string& set : cloudSets)
            text << "set " << set << "\n";
        return text.str();
    }

    // Writes one keyframe block, with its layer lines last. For a valid file, keyframe.layers must
    // have as many entries as SkyText::layers, since the block itself holds no count.
    static void WriteKeyframe(std::ostringstream& text, const KeyframeText& keyframe)
    {
        text << "duration " << keyframe.duration << "\nalpha " << keyframe.alpha << "\nrotation "
             << keyframe.rotation << "\ntint " << keyframe.tint << "\n";
        for (const std::string& stop : keyframe.gradient)
            text << "stop " << stop << "\n";
        text << "light " << keyframe.light << "\nambient " << keyframe.ambient
             << "\ncolour3 1 2 3\ncolour4 4 5 6\nfog " << keyframe.fog
             << "\nf1 1\nf2 2\nf3 3\nbrighten " << keyframe.brighten << "\n";
        for (const std::vector<std::string>& layer : keyframe.layers)
            text << "angle " << layer[0] << "\nfx " << layer[1] << "\nscale " << layer[2]
                 << "\nflag " << layer[3] << "\n";
    }
};

// Two keyframes: fog (10, 20, 30) to (110, 220, 30) over 10 s, ambient
// (20, 40, 60) to (70, 40, 10); then back over 5 s. Time scale 2.
SkyText TwoKeyframes()
{
    SkyText sky;
    // Starts from the defaults, so gradient, light, rotation and tint equal those of the first
    // keyframe and only the four values set below change over time.
    KeyframeText second;
    second.duration = "5";
    second.alpha = "100";
    second.fog = "110 220 30";
    second.ambient = "70 40 10";
    sky.keyframes.push_back(second);
    return sky;
}

// The members are built in the order folder, host, sky and destroyed in reverse, so the sky goes
// while the device set by the host is still there.
class DynamicSkyTest : public ::testing::Test
{
protected:
    DynamicSkyTest()
    {
        // The log and the sun position are global and outlive a test. Without this reset, an
        // earlier report could satisfy HasReport and an old sun could add glow to the dome's
        // colours.
        GetLog().ClearReports();
        g_SunPosition = D3DXVECTOR3(0, 0, 0);
    }
    ~DynamicSkyTest() override { g_SunPosition = D3DXVECTOR3(0, 0, 0); }

    void Write(const std::string& name, const std::string& text) const
    {
        // Load takes a bare file name, so every description, cloud set and weather file has to be
        // placed in this folder.
        folder.WriteFile("Data/Clouds/" + name, text);
    }
    // Writes and loads "sky.txt".
    bool Load(const SkyText& text)
    {
        Write("sky.txt", text.Text());
        return sky.Load("sky.txt");
    }
    CPRender& Render() { return host.Host().Render(); }
    // Reads the state set on the device itself, to check it apart from the colour that the
    // renderer remembers.
    DWORD DeviceFog() { return host.Device().State().RenderState(D3DRS_FOGCOLOR); }

    TempFolder folder;
    SkyDrawHost host;
    CPDynamicSky sky;
};

} // namespace

TEST_F(DynamicSkyTest, TheDescriptionGivesTheDomeTheKeyframesAndTheTimeScale)
{
    SkyText text = TwoKeyframes();
    text.segments = "32";
    text.stops = "5";
    // Five stops need five colours in each keyframe, hence the copy into the second one below.
    text.keyframes[0].gradient = {"1 2 3", "4 5 6", "7 8 9", "10 11 12", "13 14 15"};
    text.keyframes[1].gradient = text.keyframes[0].gradient;
    text.keyframes[1].rotation = "90";
    text.keyframes[1].tint = "1";
    ASSERT_TRUE(Load(text));

    EXPECT_FLOAT_EQ(sky.GetTimeScale(), 2.0f);
    EXPECT_EQ(sky.GetDomeSegments(), 32);
    EXPECT_EQ(sky.GetGradientStops(), 5);
    // 32 segments give 32 / 4 = 8 bands between rings, shared by 5 - 1 = 4 gradient intervals: two
    // each.
    EXPECT_EQ(sky.GetRingsPerInterval(), 2);
    // 9 rings of 33 vertices, as each ring has one vertex more than it has segments.
    EXPECT_EQ(sky.GetSourceVertices().size(), 297u);
    // 8 bands of 32 quads make 256 quads, or 512 triangles of three indices.
    EXPECT_EQ(sky.GetIndices().size(), 3u * 512u);
    ASSERT_EQ(sky.GetKeyframes().size(), 2u);
    const CPSkyKeyframe& second = sky.GetKeyframes()[1];
    EXPECT_FLOAT_EQ(second.duration, 5.0f);
    EXPECT_FLOAT_EQ(second.domeAlpha, 100.0f);
    // The file gives degrees and the keyframe holds radians.
    EXPECT_FLOAT_EQ(second.domeRotation, 90.0f * 0.017453292f);
    EXPECT_EQ(second.tintChannel, 0);
    EXPECT_EQ(second.gradient[4], (Colour{13, 14, 15}));
    EXPECT_EQ(second.fog, (Colour{110, 220, 30}));
    EXPECT_FLOAT_EQ(second.f3, 3.0f);
    EXPECT_EQ(sky.GetKeyframeIndex(), 0);
    EXPECT_EQ(sky.GetCurrent().fog, (Colour{10, 20, 30}));
}

TEST_F(DynamicSkyTest, BrightenDoublesLightAndAmbientAtLoadBeyondTheColourRange)
{
    SkyText text;
    text.keyframes[0].brighten = "1";
    text.keyframes[0].light = "100 100 200";
    ASSERT_TRUE(Load(text));

    // The doubled values are stored unclamped: 200 becomes 400, above the 255 that a packed colour
    // can hold. Fog is not part of the brightening and stays as written.
    EXPECT_EQ(sky.GetKeyframes()[0].light, (Colour{200, 200, 400}));
    EXPECT_EQ(sky.GetKeyframes()[0].ambient, (Colour{40, 80, 120}));
    EXPECT_EQ(sky.GetKeyframes()[0].fog, (Colour{10, 20, 30}));
}

TEST_F(DynamicSkyTest, TheStartKeyframeIsUsedOnlyWithinTheKeyframes)
{
    const struct
    {
        // With two keyframes the valid indices are 0 and 1. Both "2", one past the end, and "-1"
        // fall back to the first keyframe instead of failing the load.
        const char* start;
        int index;
    } cases[] = {{"1", 1}, {"0", 0}, {"2", 0}, {"-1", 0}};
    for (const auto& c : cases)
    {
        SkyText text = TwoKeyframes();
        text.start = c.start;
        CPDynamicSky fresh;
        Write("sky.txt", text.Text());
        ASSERT_TRUE(fresh.Load("sky.txt")) << c.start;
        EXPECT_EQ(fresh.GetKeyframeIndex(), c.index) << c.start;
        // The durations differ, 10 s and 5 s, so this shows that the current values come from the
        // chosen keyframe and not just that the index was stored.
        EXPECT_EQ(fresh.GetCurrent().duration, c.index == 1 ? 5.0f : 10.0f) << c.start;
    }
}

// Time scale 2: one second of frame time advances the day by 2 s.
TEST_F(DynamicSkyTest, KeyframesDriveFogAndAmbientOverTime)
{
    // Fog red goes from 10 to 110 in 10 s, so its rate is 10 per second and one frame of 2 s adds
    // 20, giving 30. Ambient red gains 5 per second: 20 becomes 30, or 0x1E.
    ASSERT_TRUE(Load(TwoKeyframes()));
    const struct
    {
        int frames;
        Colour fog;
        D3DCOLOR ambient;
    } steps[] = {
        {1, {30, 60, 30}, 0xFF1E2832},   // 2 s of 10: a fifth of the way
        {4, {110, 220, 30}, 0xFF46280A}, // 10 s: the second keyframe's colours
        {1, {130, 255, 30}, 0xFF502800}, // 12 s: past it (clamped), then it starts
        {1, {70, 140, 30}, 0xFF32281E},  // 2 s of 5 back towards the first
    };
    int frame = 0;
    for (const auto& step : steps)
    {
        for (int i = 0; i < step.frames; ++i)
            sky.Update(1.0f);
        frame += step.frames;
        // Green would reach 20 + 20 * 12 = 260 at 12 s, so the expected 255 also checks that
        // colours are clamped before they are packed.
        const D3DCOLOR fog = PackSkyColour(255, step.fog.r, step.fog.g, step.fog.b);
        EXPECT_EQ(Render().GetFogColour(), fog) << frame;
        EXPECT_EQ(DeviceFog(), fog) << frame;
        EXPECT_EQ(Render().GetAmbientColour(), step.ambient) << frame;
    }
    // The switch comes after the frame's colours are set. At exactly 10 s the first keyframe still
    // runs; at 12 s its values are used once more and then the second starts from its own colours,
    // dropping the extra 2 s.
    EXPECT_EQ(sky.GetKeyframeIndex(), 1);
    EXPECT_NEAR(Render().GetAmbientFractions().r, 50.0f / 255.0f, 1e-6f);
    EXPECT_NEAR(Render().GetAmbientFractions().b, 30.0f / 255.0f, 1e-6f);
}

TEST_F(DynamicSkyTest, AfterTheLastKeyframeTheFirstStartsAgain)
{
    SkyText text = TwoKeyframes();
    text.start = "1";
    ASSERT_TRUE(Load(text));

    for (int i = 0; i < 3; ++i)
        sky.Update(1.0f); // 6 s > 5 s
    EXPECT_EQ(sky.GetKeyframeIndex(), 0);
    EXPECT_EQ(sky.GetCurrent().fog, (Colour{10, 20, 30}));
    // The clock restarts at 0 and does not carry over the one second by which 6 s passed the end.
    EXPECT_FLOAT_EQ(sky.GetKeyframeClock(), 0.0f);
    // The rates are worked out anew for the keyframe that starts: fog red from 10 to 110 in 10 s
    // is 10 per second again.
    EXPECT_FLOAT_EQ(sky.GetRates().fog.r, 10.0f);
}

TEST_F(DynamicSkyTest, LayerAnglesStepOnThroughTheWrapFromTheLastKeyframe)
{
    SkyText text = TwoKeyframes();
    text.start = "1";
    text.layers = {{"0 0 1", "5", "50", "0"}};
    text.keyframes[0].layers = {{"10", "0", "1", "0"}};
    text.keyframes[1].layers = {{"350", "1", "3", "0"}};
    ASSERT_TRUE(Load(text));

    // From 350 degrees to 10: 20 degrees in 5 s, not -340.
    EXPECT_NEAR(sky.GetRates().layerAngles[0], 4.0f * 0.017453292f, 1e-5f);
    // The scale goes from 3 back to 1 in 5 s, which is -0.4 per second.
    EXPECT_NEAR(sky.GetRates().layerScales[0], -0.4f, 1e-6f);
    ASSERT_EQ(sky.GetLayerCount(), 1);
    EXPECT_EQ(sky.GetLayer(0)->GetEffectIndex(), 1);
    // An index past the last layer gives null, so callers can ask without checking the count
    // first.
    EXPECT_EQ(sky.GetLayer(1), nullptr);
}

TEST_F(DynamicSkyTest, TextureFlagsMoveLayersToTheirNextTextureWhenAKeyframeStarts)
{
    SkyText text = TwoKeyframes();
    text.layers = {{"0 0 1", "5", "50", "0", "a.tga", "b.tga", "c.tga"}};
    text.keyframes[0].layers = {{"0", "0", "1", "1"}};
    text.keyframes[1].layers = {{"0", "0", "1", "0"}};
    ASSERT_TRUE(Load(text));
    const CPSkyLayer& layer = *sky.GetLayer(0);
    EXPECT_EQ(layer.GetTextureNames(), (std::vector<std::string>{"a.tga", "b.tga", "c.tga"}));
    // The first keyframe's flag already counts when it starts at load, so the layer begins on the
    // second texture, index 1.
    EXPECT_EQ(layer.GetTextureIndex(), 1);

    // Six frames are 12 s, past the 10 s of the first keyframe. The three frames further down are
    // 6 s, past the 5 s of the second.
    for (int i = 0; i < 6; ++i)
        sky.Update(1.0f); // the second keyframe starts: no flag
    EXPECT_EQ(layer.GetTextureIndex(), 1);
    for (int i = 0; i < 3; ++i)
        sky.Update(1.0f); // the first again
    EXPECT_EQ(layer.GetTextureIndex(), 2);
}

// Eight segments: three rings; two stops give one interval of two rings and
// the last ring. Each ring adds the step before it is used.
TEST_F(DynamicSkyTest, DomeColoursFollowTheGradientRingByRing)
{
    ASSERT_TRUE(Load(SkyText{}));
    // A lone keyframe is followed by itself, so time changes nothing and the gradient appears as
    // written.
    sky.Update(0.5f);

    // The step is half of the difference (100, -50, 50), so (50, -25, 25). From (0, 100, 200) the
    // rings get (50, 75, 225), (100, 50, 250) and (150, 25, 275), whose blue is clamped to 255.
    const D3DCOLOR rings[] = {0xC8324BE1, 0xC86432FA, 0xC89619FF};
    const auto& vertices = sky.GetWorkingVertices();
    ASSERT_EQ(vertices.size(), 27u);
    for (std::size_t i = 0; i < vertices.size(); ++i)
        EXPECT_EQ(vertices[i].diffuse, rings[i / 9]) << i;
}

TEST_F(DynamicSkyTest, TheDomeGlowsWhereItFacesTheSun)
{
    ASSERT_TRUE(Load(SkyText{}));
    // Placed on the positive x axis, on the side of vertex 0. Vertex 4 is half a turn further
    // round the same ring of eight segments.
    g_SunPosition = D3DXVECTOR3(300, 0, 0);
    sky.Update(0.5f);

    const auto& vertices = sky.GetWorkingVertices();
    // Red goes from 0x32 to 0x6A and green from 0x4B to 0x83, 56 more each. Blue would be 225 + 56
    // = 281 and stops at 255.
    EXPECT_EQ(vertices[0].diffuse, 0xC86A83FFu); // facing the sun: 56 more
    EXPECT_EQ(vertices[4].diffuse, 0xC8324BE1u); // facing away: nothing
}

TEST_F(DynamicSkyTest, TheDomeIsDrawnTurnedAboutItsCentreAndTheDepthCleared)
{
    SkyText text;
    text.centre = "10 20 30";
    text.keyframes[0].rotation = "90";
    ASSERT_TRUE(Load(text));
    // Drops whatever was recorded so far, so that the counts below belong to one Update alone.
    host.Recorder().DropRecords();

    sky.Update(0.5f);

    ASSERT_EQ(host.Draws().size(), 1u);
    const D3DDrawRecord& draw = host.Draws()[0];
    EXPECT_EQ(draw.call, D3DDrawCall::IndexedPrimitive);
    // Two bands of eight quads, each of two triangles.
    EXPECT_EQ(draw.primitiveCount, 32u);
    EXPECT_EQ(draw.numVertices, 27u);
    std::vector<CPVertexObject::Vertex> drawn(27);
    ASSERT_EQ(draw.vertices.size(), sizeof(CPVertexObject::Vertex) * 27);
    std::memcpy(drawn.data(), draw.vertices.data(), draw.vertices.size());
    // (110, 20, 30) turned by -90 degrees about y through the centre.
    EXPECT_NEAR(drawn[0].x, 10.0f, 1e-3f);
    EXPECT_NEAR(drawn[0].y, 20.0f, 1e-3f);
    EXPECT_NEAR(drawn[0].z, 130.0f, 1e-3f);
    EXPECT_EQ(drawn[0].diffuse, 0xC8324BE1u);
    // The turn is applied to the working copy. The source vertices keep their places, so rotation
    // does not build up from frame to frame.
    EXPECT_FLOAT_EQ(sky.GetSourceVertices()[0].x, 110.0f);

    ASSERT_EQ(host.Recorder().Clears().size(), 1u);
    // Only depth is cleared, to the far value 1, so the dome's colours remain and what is drawn
    // later passes the depth test in front of it.
    EXPECT_EQ(host.Recorder().Clears()[0].flags, static_cast<DWORD>(D3DCLEAR_ZBUFFER));
    EXPECT_FLOAT_EQ(host.Recorder().Clears()[0].z, 1.0f);
}

TEST_F(DynamicSkyTest, TheSunLightsTheLevelAndIsPublished)
{
    CPLevel level;
    D3DLIGHT9 directional{};
    directional.Type = D3DLIGHT_DIRECTIONAL;
    // A known direction, so that the first update can be shown to leave it alone while the sun has
    // no place yet.
    directional.Direction = D3DVECTOR{0.0f, 0.0f, -1.0f};
    level.SetLight(directional);
    SkyText text;
    text.layers = {{"0 0 1", "5", "50", "0"}};
    text.keyframes[0].layers = {{"0", "0", "1", "0"}};
    text.keyframes[0].light = "255 127.5 0";
    ASSERT_TRUE(Load(text));

    sky.Update(0.5f); // the layer takes its place; the sun at the origin keeps the direction
    EXPECT_EQ(level.GetLight().Direction.z, -1.0f);
    // Taken by value between the two updates, because the second one lights the level from this
    // place before it moves the layer.
    const D3DXVECTOR3 sun = sky.GetLayer(0)->GetPosition();
    sky.Update(0.5f); // the light follows it; the layer moves on
    EXPECT_NEAR(D3DXVec3Length(&sun), 50.0f, 1e-3f);
    EXPECT_NE(sky.GetLayer(0)->GetPosition(), sun);
    // The published position is the layer's own, pushed out a hundredfold, while the light
    // direction below is the unit vector from the sun back to the origin.
    EXPECT_NEAR(g_SunPosition.x, sun.x * 100.0f, 1e-2f);
    EXPECT_NEAR(g_SunPosition.y, sun.y * 100.0f, 1e-2f);

    const D3DLIGHT9& light = Render().GetDirectionalLight();
    EXPECT_NEAR(light.Direction.x, -sun.x / 50.0f, 1e-5f);
    EXPECT_NEAR(light.Direction.y, -sun.y / 50.0f, 1e-5f);
    EXPECT_FLOAT_EQ(light.Diffuse.r, 255.0f / 256.0f);
    // Colours are rounded to whole numbers and divided by 256, not 255: 127.5 becomes 128 and
    // gives exactly one half, and 255 stays just under 1.
    EXPECT_FLOAT_EQ(light.Diffuse.g, 128.0f / 256.0f);
    EXPECT_FLOAT_EQ(light.Diffuse.b, 0.0f);
    EXPECT_FLOAT_EQ(light.Diffuse.a, 0.0f);
    EXPECT_FLOAT_EQ(light.Specular.g, 128.0f / 256.0f);
    EXPECT_EQ(level.GetLight().Direction.x, light.Direction.x);
}

// An overcast state blends the colours towards greys made from the tint
// channel (here blue) and fades the layers as its blend timer runs.
TEST_F(DynamicSkyTest, AnOvercastWeatherBlendsTowardsGreysAndFadesTheLayers)
{
    Write("weather.txt", "states 1\n" + WeatherBlock("grey.txt", 1.0f, 1, 4.0f));
    SkyText text = TwoKeyframes();
    text.layers = {{"0 0 1", "5", "50", "0"}, {"1 0 0", "5", "50", "0"}};
    // Both keyframes need an entry for each of the two layers, or the text after them would be
    // read out of place.
    for (KeyframeText& keyframe : text.keyframes)
        keyframe.layers = {{"0", "0", "1", "0"}, {"0", "0", "1", "0"}};
    ASSERT_TRUE(Load(text));
    ASSERT_TRUE(sky.GetWeather().IsOvercast());

    sky.Update(1.0f); // blend timer 2 of 4
    // Fog (30, 60, 30) halfway to (10, 10, 30).
    EXPECT_EQ(Render().GetFogColour(), PackSkyColour(255, 20, 35, 30));
    EXPECT_FLOAT_EQ(sky.GetBlendTimer(), 2.0f);
    // The two layers fade by different amounts: at full blend the first loses 200 of its alpha and
    // the second all 255. Half the blend takes half of each.
    EXPECT_EQ(sky.GetLayer(0)->GetWorkingVertices()[0].diffuse, 0x9B000014u); // 255 - 100
    EXPECT_EQ(sky.GetLayer(1)->GetWorkingVertices()[0].diffuse, 0x7F000014u); // 255 - 127.5

    sky.Update(1.0f); // blend timer capped at 4
    EXPECT_FLOAT_EQ(sky.GetBlendTimer(), 4.0f);
    // 255 - 200 = 55, or 0x37: the first layer stays faintly visible under a full overcast.
    EXPECT_EQ(sky.GetLayer(0)->GetWorkingVertices()[0].diffuse, 0x37000014u);
    EXPECT_EQ(sky.GetLayer(1)->GetWorkingVertices()[0].diffuse, 0x00000014u);
}

TEST_F(DynamicSkyTest, AnOvercastStateWithoutFadeTimeIsGreyAtOnce)
{
    // A fade time of 0 leaves nothing to divide the blend timer by, so this state has to count as
    // fully blended from its first frame.
    Write("weather.txt", "states 1\n" + WeatherBlock("grey.txt", 1.0f, 1, 0.0f));
    ASSERT_TRUE(Load(TwoKeyframes()));

    sky.Update(1.0f);
    EXPECT_EQ(Render().GetFogColour(), PackSkyColour(255, 10, 10, 30));
    EXPECT_FLOAT_EQ(sky.GetBlendTimer(), 0.0f);
}

TEST_F(DynamicSkyTest, WeatherChangesAtTheEndOfItsDurationAndFadesItsCloudSets)
{
    // The file cloud.txt is never written; the sets that name it are found after the load all the
    // same.
    CloudSetText clouds;
    clouds.clouds = {{"cloud.txt"}};
    Write("a.txt", clouds.Text());
    Write("b.txt", clouds.Text());
    // Base 4 with spread 0 makes the duration exactly 4 s, whatever random part the spread brings
    // in. The fade time is 1 s.
    Write("weather.txt", "states 2\n" + WeatherBlock("a.txt", 1.0f, 0, 1.0f, 4.0f, 0.0f) +
                             WeatherBlock("b.txt", 1.0f, 0, 1.0f, 4.0f, 0.0f));
    SkyText text = TwoKeyframes();
    text.cloudSets = {"a.txt", "b.txt"};
    ASSERT_TRUE(Load(text));
    CPCloudSet* a = sky.FindCloudSet("a.txt");
    CPCloudSet* b = sky.FindCloudSet("b.txt");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(sky.GetActiveCloudSets().GetSets(), std::vector<CPCloudSet*>{a});
    EXPECT_FLOAT_EQ(sky.GetWeatherDuration(), 4.0f);

    // The fade-out starts one fade time before the end, at 4 - 1 = 3 s, so the state is already
    // inactive here but has not yet been replaced.
    sky.Update(1.5f); // 3 s of 4: within the fade-out
    EXPECT_FALSE(sky.IsWeatherActive());
    EXPECT_EQ(sky.GetWeatherIndex(), 0);
    sky.Update(1.0f); // 5 s: the other state
    EXPECT_EQ(sky.GetWeatherIndex(), 1);
    EXPECT_TRUE(sky.IsWeatherActive());
    EXPECT_FLOAT_EQ(sky.GetWeatherClock(), 0.0f);
    EXPECT_FLOAT_EQ(sky.GetBlendTimer(), 0.0f);
    // The old set remains in the active list beside the new one, hidden, so that it can fade out
    // while the other fades in.
    EXPECT_EQ(sky.GetActiveCloudSets().GetSets(), (std::vector<CPCloudSet*>{a, b}));
    EXPECT_TRUE(a->IsHidden());
    EXPECT_TRUE(b->IsShown());
}

TEST_F(DynamicSkyTest, ASingleWeatherStateStaysOnWithANewDuration)
{
    // With a single state there is no other to change to. The same one is picked again, and its
    // clock and duration start afresh.
    Write("weather.txt", "states 1\n" + WeatherBlock("a.txt", 1.0f, 0, 1.0f, 4.0f, 0.0f));
    ASSERT_TRUE(Load(TwoKeyframes()));

    sky.Update(1.5f);
    EXPECT_FALSE(sky.IsWeatherActive());
    sky.Update(1.0f);
    EXPECT_EQ(sky.GetWeatherIndex(), 0);
    EXPECT_TRUE(sky.IsWeatherActive());
    EXPECT_FLOAT_EQ(sky.GetWeatherClock(), 0.0f);
    EXPECT_FLOAT_EQ(sky.GetWeatherDuration(), 4.0f);
}

TEST_F(DynamicSkyTest, AMissingDescriptionLeavesAnEmptySkyThatDoesNothing)
{
    folder.WriteFile("data/effects/skyscape_light.fx", kEffect);
    EXPECT_FALSE(sky.Load("absent.txt"));
    // The light effect does not depend on the description: it is there even though the load
    // failed, while the sky's own effect is not.
    EXPECT_NE(sky.GetLightEffect(), nullptr);
    EXPECT_EQ(sky.GetEffect(), nullptr);
    EXPECT_TRUE(sky.GetSourceVertices().empty());
    EXPECT_EQ(sky.GetLayerCount(), 0);
    // A missing file is no error worth a report, unlike a file that is present but refused.
    EXPECT_TRUE(GetLog().Reports().empty());

    // A marker colour, to show that updating an empty sky leaves the renderer's fog as it was.
    Render().SetFogColour(0x12345678);
    host.Recorder().DropRecords();
    sky.Update(1.0f);
    EXPECT_EQ(Render().GetFogColour(), 0x12345678u);
    EXPECT_TRUE(host.Draws().empty());
    EXPECT_TRUE(host.Recorder().Clears().empty());
}

TEST_F(DynamicSkyTest, HostileDescriptionsAreRefusedWithAReport)
{
    const auto withKeyframes = [](const char* count)
    {
        SkyText text;
        text.keyframeCount = count;
        return text.Text();
    };
    const auto withLayers = [](const char* count)
    {
        SkyText text;
        text.layerCount = count;
        return text.Text();
    };
    // Takes a pointer to one of SkyText's string members, so one helper can spoil whichever header
    // field a case names.
    const auto with = [](std::string SkyText::*field, const char* value)
    {
        SkyText text;
        text.*field = value;
        return text.Text();
    };
    SkyText manyTextures;
    manyTextures.layers = {{"0 0 1", "5", "50", "0"}};
    manyTextures.keyframes[0].layers = {{"0", "0", "1", "0"}};
    // SkyText always writes the true number of textures, so the false count has to be put into the
    // finished text. The replaced piece, "textures 0", is 10 characters long.
    std::string textures = manyTextures.Text();
    textures.replace(textures.find("textures 0"), 10, "textures 100000");
    const std::string full = SkyText{}.Text();
    const auto withLayer = [](const char* orbit, const char* halfSize, const char* scale)
    {
        SkyText text;
        text.layers = {{"0 0 1", halfSize, orbit, "0"}};
        text.keyframes[0].layers = {{"0", "0", scale, "0"}};
        return text.Text();
    };
    SkyText tinyKeyframe = TwoKeyframes();
    // Tiny but not zero: a duration of 0 is accepted, as a later test shows, while this one must
    // be refused because the change per second is a difference divided by it.
    tinyKeyframe.keyframes[0].duration = "1e-30";
    const std::string cases[] = {
        withLayer("3e38", "5", "1"),
        withLayer("50", "3e38", "1"),
        withLayer("50", "5", "3e38"),
        withLayer("50", "5", "-2e6"),
        with(&SkyText::radius, "3e38"),
        with(&SkyText::height, "3e38"),
        with(&SkyText::centre, "0 -3e38 0"),
        tinyKeyframe.Text(),
        withKeyframes("100000"),
        withKeyframes("-1"),
        withLayers("100000"),
        withLayers("-5"),
        with(&SkyText::segments, "201"),
        with(&SkyText::segments, "3"),
        with(&SkyText::segments, "-8"),
        with(&SkyText::stops, "1"),
        with(&SkyText::stops, "4"), // three intervals on two rings
        with(&SkyText::timeScale, "-1"),
        with(&SkyText::timeScale, "1e30"),
        textures,
        withKeyframes("2"),                    // the text ends inside a keyframe
        full.substr(0, full.find("duration")), // header only
        full.substr(0, full.find("weather")),  // header cut short
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        GetLog().ClearReports();
        CPDynamicSky hostile;
        Write("sky.txt", cases[i]);
        EXPECT_FALSE(hostile.Load("sky.txt")) << i;
        EXPECT_TRUE(HasReport("Sky description sky.txt refused")) << i;
        // A refusal must leave nothing half loaded, even when the text breaks off after the header
        // was read.
        EXPECT_TRUE(hostile.GetKeyframes().empty()) << i;
        EXPECT_TRUE(hostile.GetSourceVertices().empty()) << i;
        EXPECT_EQ(hostile.GetLayerCount(), 0) << i;
        // Has no check of its own: a refused sky must simply get through an update.
        hostile.Update(1.0f);
    }
}

// The largest numbers a description may hold draw finite vertices and put
// the sun at a finite place.
TEST_F(DynamicSkyTest, TheLargestNumbersDrawFiniteVertices)
{
    SkyText text = TwoKeyframes();
    text.radius = "1e6";
    text.height = "1e6";
    text.centre = "1e6 -1e6 1e6";
    text.layers = {{"1e6 1e6 -1e6", "1e6", "1e6", "1e6"}};
    // The first ten frames advance 0.0098 s each, so the first ends just short of this 0.01 s
    // keyframe and the second passes it. The later steps of 1 s then run through the 5 s keyframe
    // and round to the first again.
    text.keyframes[0].duration = "0.01";
    text.keyframes[0].layers = {{"1e6", "0", "1e6", "0"}};
    text.keyframes[1].layers = {{"-1e6", "1", "-1e6", "0"}};
    ASSERT_TRUE(Load(text));
    for (int frame = 0; frame < 20; ++frame)
    {
        host.Recorder().DropRecords();
        sky.Update(frame < 10 ? 0.0049f : 0.5f);
        ASSERT_FALSE(host.Draws().empty());
        for (const D3DDrawRecord& record : host.Draws())
            EXPECT_TRUE(AllDrawnValuesFinite(record)) << "frame " << frame;
        EXPECT_TRUE(std::isfinite(g_SunPosition.x) && std::isfinite(g_SunPosition.y) &&
                    std::isfinite(g_SunPosition.z));
    }
}

TEST_F(DynamicSkyTest, TheLargestDomeFitsTheBuffers)
{
    SkyText text;
    text.segments = "200";
    // 200 segments give 50 bands, and 51 stops give 50 intervals: the most stops that still leave
    // one band for each.
    text.stops = "51";
    text.keyframes[0].gradient.assign(51, "10 20 30");
    ASSERT_TRUE(Load(text));
    EXPECT_EQ(sky.GetSourceVertices().size(), 51u * 201u);
    // 50 bands of 200 quads are 20000 triangles and 60000 indices, which fill the index limit
    // exactly.
    EXPECT_EQ(sky.GetIndices().size(), CPVertexObject::kMaxIndices);
    EXPECT_EQ(sky.GetRingsPerInterval(), 1);
    host.Recorder().DropRecords();
    sky.Update(0.1f);
    ASSERT_EQ(host.Draws().size(), 1u);
    EXPECT_EQ(host.Draws()[0].primitiveCount, 20000u);
}

TEST_F(DynamicSkyTest, ValuesOutOfTheirRangeAreKeptWithinIt)
{
    SkyText text = TwoKeyframes();
    text.keyframes[0].tint = "9";
    text.keyframes[0].duration = "0";
    // Text that is no number and a number too large for a float both load as 0. The -7 is a valid
    // float and is kept, to be clamped only when the colour is packed.
    text.keyframes[0].fog = "nonsense 1e39 -7";
    text.layers = {{"0 0 0", "5", "50", "0"}};
    // There are two layer effects, so 7 is brought down to 1 and the -3 below up to 0.
    text.keyframes[0].layers = {{"0", "7", "1", "0"}};
    text.keyframes[1].layers = {{"0", "-3", "1", "0"}};
    ASSERT_TRUE(Load(text));

    EXPECT_EQ(sky.GetKeyframes()[0].tintChannel, 2);
    EXPECT_EQ(sky.GetKeyframes()[0].layerEffects[0], 1);
    EXPECT_EQ(sky.GetKeyframes()[1].layerEffects[0], 0);
    EXPECT_EQ(sky.GetKeyframes()[0].fog, (Colour{0, 0, -7}));
    // An axis of no length has no direction to turn about, so it is replaced by the z axis.
    EXPECT_EQ(sky.GetLayer(0)->GetAxis(), D3DXVECTOR3(0, 0, 1));
    // A keyframe of no duration keeps its values and gives way at once.
    EXPECT_FLOAT_EQ(sky.GetRates().fog.b, 0.0f);
    sky.Update(0.25f);
    EXPECT_EQ(Render().GetFogColour(), 0xFF000000u);
    EXPECT_EQ(sky.GetKeyframeIndex(), 1);
}

TEST_F(DynamicSkyTest, TheSkyHearsOfDeviceLossAndDrawsAfterTheReset)
{
    folder.WriteFile("data/effects/skyscape_light.fx", kEffect);
    Write("sky.fx", kEffect);
    SkyText text;
    text.effect = "Data\\Clouds\\sky.fx";
    ASSERT_TRUE(Load(text));
    ASSERT_NE(sky.GetEffect(), nullptr);
    ASSERT_NE(sky.GetLightEffect(), nullptr);
    D3DDevice& device = host.Device();
    // The host began a scene when it was built. It is ended before the reset and a new one is
    // begun after it, which the host then ends.
    ASSERT_EQ(device.EndScene(), D3D_OK);
    device.SetDeviceLost(true);
    device.SetDeviceResettable();

    // Listeners must let go of their device resources before Reset, as Direct3D 9 refuses a reset
    // while default-pool resources exist, and may take them up again only after it succeeds.
    NotifyDeviceLost();
    D3DPRESENT_PARAMETERS parameters = device.PresentationParameters();
    ASSERT_EQ(device.Reset(&parameters), D3D_OK);
    NotifyDeviceReset();

    ASSERT_EQ(device.BeginScene(), D3D_OK);
    host.Recorder().DropRecords();
    sky.Update(0.5f);
    ASSERT_EQ(host.Draws().size(), 1u);
    EXPECT_EQ(host.Draws()[0].state.effect.effect, sky.GetEffect());
}

TEST_F(DynamicSkyTest, LoadSkyReplacesTheRenderersSkyWithTheNumberedOne)
{
    // The two files differ in their number of keyframes, two against one, which tells below which
    // of them was loaded.
    SkyText three = TwoKeyframes();
    Write("skyscape3.txt", three.Text());
    Write("skyscape12.txt", SkyText{}.Text());
    const std::size_t listeners = g_DeviceListeners().size();

    Render().LoadSky(3);
    ASSERT_NE(Render().GetSky(), nullptr);
    EXPECT_EQ(Render().GetSky()->GetKeyframes().size(), 2u);
    const std::size_t withSky = g_DeviceListeners().size();
    EXPECT_GT(withSky, listeners);

    Render().LoadSky(12);
    ASSERT_NE(Render().GetSky(), nullptr);
    EXPECT_EQ(Render().GetSky()->GetKeyframes().size(), 1u);
    // An unchanged count means that the replaced sky took its listeners off the list; otherwise
    // the number would grow with each load.
    EXPECT_EQ(g_DeviceListeners().size(), withSky);

    Render().UpdateSky(1.0f);
    EXPECT_EQ(Render().GetFogColour(), 0xFF0A141Eu);
    Render().LoadSky(4); // no such file: an empty sky
    ASSERT_NE(Render().GetSky(), nullptr);
    EXPECT_TRUE(Render().GetSky()->GetKeyframes().empty());
}

namespace
{

// The host's shared objects for loading the small level "level1".
class LevelSkyTest : public ::testing::Test
{
protected:
    LevelSkyTest() { LevelFileBuilder::WriteSmallLevel(folder); }
    // Destroys the level before any other member goes, while the globals, the world and the
    // renderer it was loaded with still exist.
    ~LevelSkyTest() override { level.reset(); }

    TempFolder folder;
    RenderTestHost host;
    ScopedRuntime runtime;
    CPSceneLoader loader;
    CPPhysicsWorld world;
    CPGameState gameState;
    // Declared after the objects it refers to and before the level, so it is in place when the
    // level is built and lasts until after the level is gone.
    ScopedLevelGlobals globals{loader, world, gameState};
    std::unique_ptr<CPLevel> level = std::make_unique<CPLevel>();
};

} // namespace

TEST_F(LevelSkyTest, ALevelLoadMakesTheSkyOfItsNumber)
{
    // The number in the file name matches the one in the level's name, level1.
    folder.WriteFile("Data/Clouds/skyscape1.txt", TwoKeyframes().Text());
    ASSERT_TRUE(level->Load(LevelFileBuilder::kSmallLevelName, false, false));

    const CPDynamicSky* sky = host.Render().GetSky();
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->GetKeyframes().size(), 2u);
    // Eight is the segment count that SkyText writes by default, so the sky was built from the
    // file above.
    EXPECT_EQ(sky->GetDomeSegments(), 8);
}
