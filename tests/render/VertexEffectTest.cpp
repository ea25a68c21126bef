/*
 * Applies each kind of vertex effect to hand-made vertices and compares colours and texture
 * coordinates with worked values. ApplyOnce is the usual route: it sets the global frame time,
 * which Apply uses to advance the effect, and clears it afterwards. Other tests call Update
 * directly to move an effect's clock without touching a vertex. The generator is seeded before the
 * effects are built because the moving texture effect draws its start from it.
 */
#include "Render/PAnimEffect.h"
#include "Render/PEnvironmentEffect.h"
#include "Render/PFadeEffect.h"
#include "Render/PFlickEffect.h"
#include "Render/PMovingTexEffect.h"
#include "Render/PVertexEffect.h"
#include "core/Globals.h"
#include "core/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Fields without a parameter get distinctive fixed values, so a test can see whether an effect
// left them alone. The normal's 0.2 and -0.4 return in the environment results.
CPRenderVertex Vertex(float x, float y, float u, float v)
{
    CPRenderVertex vertex;
    vertex.position = D3DXVECTOR3(x, y, 7.0f);
    vertex.normal = D3DXVECTOR3(0.2f, -0.4f, 0.8f);
    vertex.diffuse = 0x80123456;
    vertex.specular = 0x01020304;
    vertex.texture0 = D3DXVECTOR2(u, v);
    vertex.texture1 = D3DXVECTOR2(9.0f, 9.0f);
    return vertex;
}

// Applies the effect to one vertex with the given frame time.
CPRenderVertex ApplyOnce(CPVertexEffect& effect, const CPRenderVertex& source, float frameTime = 0)
{
    g_FrameTime = frameTime;
    CPRenderVertex result;
    effect.Apply(&result, &source, 1);
    // Cleared so that a later direct Apply does not move the effect's clock by this frame's time.
    g_FrameTime = 0.0f;
    return result;
}

// D3DCOLOR is unsigned and holds alpha in its top byte, so 0x80123456 gives 0x80 with no sign bits
// to mask.
D3DCOLOR Alpha(D3DCOLOR colour)
{
    return colour >> 24;
}

class VertexEffect : public testing::Test
{
protected:
    void SetUp() override { EngineSeed(1); }
    void TearDown() override { g_FrameTime = 0.0f; }
};

struct FactoryCase
{
    std::string keyword;
    std::vector<std::string> arguments;
    bool made;
};

class VertexEffectFactory : public testing::TestWithParam<FactoryCase>
{
};
} // namespace

TEST_P(VertexEffectFactory, MakesAnEffectOnlyForAKnownKeywordWithItsNumericArguments)
{
    const FactoryCase& c = GetParam();
    EXPECT_EQ(CreateVertexEffect(c.keyword, c.arguments) != nullptr, c.made);
}

// The keyword ignores letter case and the argument count must match exactly. Arguments are
// screened for letters rather than parsed as full numbers: "4x" and "1e5" are refused, yet an
// empty text passes for fade.
INSTANTIATE_TEST_SUITE_P(
    Keywords, VertexEffectFactory,
    testing::Values(
        FactoryCase{"anim", {"4", "4", "8"}, true}, FactoryCase{"ANIM", {"4", "4", "8"}, true},
        FactoryCase{"Anim", {"4", "4", "8"}, true}, FactoryCase{"anim", {"4", "4"}, false},
        FactoryCase{"anim", {"4x", "4", "8"}, false},
        FactoryCase{"anim", {"4", "4", "8", "1"}, false},
        FactoryCase{"flick", {"1", "0", "255"}, true}, FactoryCase{"flick", {"1", "0"}, false},
        FactoryCase{"movingtex", {"0.5", "-0.25"}, true}, FactoryCase{"movingtex", {"0.5"}, false},
        FactoryCase{"fade", {"127.5"}, true}, FactoryCase{"fade", {""}, true},
        FactoryCase{"fade", {"1e5"}, false}, FactoryCase{"fade", {}, false},
        FactoryCase{"environment", {"10"}, true}, FactoryCase{"environment", {"10", "1"}, false},
        FactoryCase{"sparkle", {"1"}, false}, FactoryCase{"", {}, false}));

TEST_F(VertexEffect, FactoryReadsTheArgumentsAsTheKindsNeedThem)
{
    const auto anim = CreateVertexEffect("anim", {"4.9", "-", "8"});
    const auto* grid = dynamic_cast<const CPAnimEffect*>(anim.get());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetColumns(), 4); // leading digits
    EXPECT_EQ(grid->GetRows(), 1);    // no digits: 0, which counts as 1 row

    // A negative rate adds alpha: 2 s at -0.5 would give 256, which is held at 255.
    const auto fade = CreateVertexEffect("fade", {"-.5"});
    ASSERT_NE(dynamic_cast<CPFadeEffect*>(fade.get()), nullptr);
    fade->Update(2.0f); // fades in: alpha stays at the top
    EXPECT_EQ(dynamic_cast<CPFadeEffect*>(fade.get())->GetAlpha(), 255.0f);

    // The temporary effect lives until the end of the full expression, long enough for the null
    // comparison; the cast pointer must not be stored.
    EXPECT_NE(dynamic_cast<CPEnvironmentEffect*>(CreateVertexEffect("environment", {"2"}).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<CPFlickEffect*>(CreateVertexEffect("flick", {"1", "0", "9"}).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<CPMovingTexEffect*>(CreateVertexEffect("movingtex", {"1", "1"}).get()),
              nullptr);
}

TEST_F(VertexEffect, FadeLosesItsRateEverySecondAndResetsToOpaque)
{
    CPFadeEffect fade(127.5f);
    const CPRenderVertex source = Vertex(1, 2, 0, 0);

    // 255 - 127.5 leaves 127.5, which is cut to 127 (0x7F). The next second brings it to 0.
    CPRenderVertex faded = ApplyOnce(fade, source, 1.0f);
    EXPECT_EQ(faded.diffuse, 0x7FFFFFFFu); // alpha 127, white
    EXPECT_EQ(faded.position, source.position);
    EXPECT_EQ(faded.specular, source.specular);

    faded = ApplyOnce(fade, source, 1.0f);
    EXPECT_EQ(faded.diffuse, 0x00FFFFFFu);
    faded = ApplyOnce(fade, source, 1.0f);
    EXPECT_EQ(faded.diffuse, 0x00FFFFFFu) << "alpha never goes below 0";

    fade.Reset();
    // No time passes in this call, so the full alpha comes from Reset alone.
    EXPECT_EQ(ApplyOnce(fade, source).diffuse, 0xFFFFFFFFu);
}

TEST_F(VertexEffect, FadeWithANegativeOrUndefinedRateStaysWithinTheByte)
{
    CPFadeEffect fadeIn(-1000.0f);
    // Without a limit, five seconds would bring alpha to 255 + 5000, far beyond one byte.
    EXPECT_EQ(ApplyOnce(fadeIn, Vertex(0, 0, 0, 0), 5.0f).diffuse, 0xFFFFFFFFu);

    // NaN fails ordinary comparisons and so slips through a plain clamp, and converting it to an
    // integer is undefined; the effect has to end at alpha 0.
    CPFadeEffect undefined(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(ApplyOnce(undefined, Vertex(0, 0, 0, 0), 1.0f).diffuse, 0x00FFFFFFu);
}

TEST_F(VertexEffect, EnvironmentMapsPositionAndNormalIntoTheSecondCoordinates)
{
    CPEnvironmentEffect environment(4.0f);
    const CPRenderVertex source = Vertex(2.0f, -8.0f, 0.3f, 0.6f);

    const CPRenderVertex first = ApplyOnce(environment, source, 1.0f);
    // The coordinate is position / scale + normal * 0.5: here 0.5 + 0.1 = 0.6 for x and -2 - 0.2 =
    // -2.2 for y.
    EXPECT_FLOAT_EQ(first.texture1.x, 2.0f / 4.0f + 0.2f * 0.5f);
    EXPECT_FLOAT_EQ(first.texture1.y, -8.0f / 4.0f - 0.4f * 0.5f);
    EXPECT_EQ(first.texture0, source.texture0);
    EXPECT_EQ(first.diffuse, source.diffuse);

    const CPRenderVertex second = ApplyOnce(environment, source, 1.0f);
    EXPECT_EQ(second.texture1, first.texture1) << "the frame time is ignored";
}

// A scale of 0, a tiny one or one that is not finite leaves the position out;
// so does a quotient beyond a float: every coordinate stays finite.
TEST_F(VertexEffect, EnvironmentWithAScaleNearZeroLeavesThePositionOut)
{
    for (const float scale : {0.0f, 1e-30f, -1e-30f, 1e-4f, INFINITY, NAN})
    {
        CPEnvironmentEffect environment(scale);
        const CPRenderVertex result = ApplyOnce(environment, Vertex(2.0f, -8.0f, 0, 0));
        // What remains is half the normal: 0.2 * 0.5 = 0.1 and -0.4 * 0.5 = -0.2.
        EXPECT_FLOAT_EQ(result.texture1.x, 0.1f) << scale;
        EXPECT_FLOAT_EQ(result.texture1.y, -0.2f) << scale;
    }
    CPEnvironmentEffect small(1e-3f);
    // 3e38 / 1e-3 is 3e41, above the largest float of about 3.4e38, so an unchecked division would
    // give infinity.
    const CPRenderVertex far = ApplyOnce(small, Vertex(3e38f, -3e38f, 0, 0));
    EXPECT_TRUE(std::isfinite(far.texture1.x) && std::isfinite(far.texture1.y));
}

TEST_F(VertexEffect, AnimFourByFourAtEightFramesShowsFrameFourAfterHalfASecond)
{
    CPAnimEffect anim(4, 4, 8.0f);
    EXPECT_EQ(anim.GetFrameCount(), 16);

    anim.Update(0.5f);
    // 0.5 s at 8 frames a second is frame 4, which in rows of four is row 1, column 0: origin (0,
    // 0.25).
    EXPECT_EQ(anim.GetFrame(), 4);
    EXPECT_EQ(anim.GetOrigin(4), D3DXVECTOR2(0.0f, 0.25f));
    // The coordinates shrink to one cell before the origin is added: 1/4 + 0 = 0.25 and 1/4 + 0.25
    // = 0.5. The default frame time of 0 keeps the frame.
    const CPRenderVertex result = ApplyOnce(anim, Vertex(0, 0, 1.0f, 1.0f));
    EXPECT_FLOAT_EQ(result.texture0.x, 0.25f);
    EXPECT_FLOAT_EQ(result.texture0.y, 0.5f);

    anim.Update(1.5f); // 2 s: frame 16 wraps to 0
    EXPECT_EQ(anim.GetFrame(), 0);
    anim.Update(0.125f * 7); // frame 7: row 1, column 3
    EXPECT_EQ(anim.GetOrigin(anim.GetFrame()), D3DXVECTOR2(0.75f, 0.25f));
}

TEST_F(VertexEffect, AnimWithoutColumnsOrRowsOrWithABackwardClockStaysDefined)
{
    // Both counts become 1, so the single frame covers the whole texture and coordinates pass
    // through unchanged.
    CPAnimEffect empty(0, -3, 8.0f);
    empty.Update(1.0f);
    EXPECT_EQ(empty.GetFrame(), 0);
    const CPRenderVertex result = ApplyOnce(empty, Vertex(0, 0, 0.5f, 0.5f));
    EXPECT_FLOAT_EQ(result.texture0.x, 0.5f);
    EXPECT_FLOAT_EQ(result.texture0.y, 0.5f);

    CPAnimEffect backward(4, 1, -8.0f);
    backward.Update(0.125f); // frame -1 is the last one
    EXPECT_EQ(backward.GetFrame(), 3);

    // An infinite rate yields no usable frame number, so the effect falls back to frame 0.
    CPAnimEffect undefined(4, 4, std::numeric_limits<float>::infinity());
    undefined.Update(1.0f);
    EXPECT_EQ(undefined.GetFrame(), 0);
}

TEST_F(VertexEffect, AnimCloneKeepsItsOwnClock)
{
    CPAnimEffect anim(2, 2, 1.0f);
    anim.Update(1.0f);
    // Cloned at frame 1; four frames leave room for the original to reach 2 without wrapping, so
    // the two clocks can be told apart.
    const auto clone = anim.Clone();
    anim.Update(1.0f);
    EXPECT_EQ(anim.GetFrame(), 2);
    EXPECT_EQ(dynamic_cast<CPAnimEffect&>(*clone).GetFrame(), 1);
}

TEST_F(VertexEffect, MovingTexOffsetStaysWithinZeroAndOneForAnyStartAndTime)
{
    // The seeds reach up to the largest 32-bit value, and each run covers 18.5 s with one speed
    // forward and one backward, so both directions wrap many times.
    for (unsigned int seed : {1u, 7u, 12345u, 4294967295u})
    {
        EngineSeed(seed);
        CPMovingTexEffect moving(0.5f, -0.75f);
        for (int step = 0; step < 50; ++step)
        {
            moving.Update(0.37f);
            EXPECT_GE(moving.GetUOffset(), 0.0f);
            EXPECT_LE(moving.GetUOffset(), 1.0f);
            EXPECT_GE(moving.GetVOffset(), 0.0f);
            EXPECT_LE(moving.GetVOffset(), 1.0f);
        }
    }
}

TEST_F(VertexEffect, MovingTexStartsAtOneDrawTimesTheSpeedsAndMovesTheFirstCoordinates)
{
    EngineSeed(5);
    const int draw = EngineRand();
    // The same seed again makes the constructor's draw equal to the one just taken.
    EngineSeed(5);
    CPMovingTexEffect moving(0.25f, 0.0f);
    // Before any update the start is still unwrapped; applying the effect brings it into range,
    // even with a frame time of 0.
    EXPECT_FLOAT_EQ(moving.GetUOffset(), static_cast<float>(draw) * 0.25f);

    const CPRenderVertex result = ApplyOnce(moving, Vertex(0, 0, 0.5f, 0.5f), 0.0f);
    const float wrapped = CPMovingTexEffect::WrapOffset(static_cast<float>(draw) * 0.25f);
    EXPECT_FLOAT_EQ(result.texture0.x, 0.5f + wrapped);
    EXPECT_FLOAT_EQ(result.texture0.y, 0.5f);
}

TEST_F(VertexEffect, MovingTexWrapsLikeSubtractingOrAddingWholeUnits)
{
    // Wrapping stops as soon as the value is in 0..1, so whole numbers depend on the side they
    // come from: 2 ends at 1, but -1 ends at 0.
    EXPECT_FLOAT_EQ(CPMovingTexEffect::WrapOffset(2.0f), 1.0f);
    EXPECT_FLOAT_EQ(CPMovingTexEffect::WrapOffset(2.25f), 0.25f);
    EXPECT_FLOAT_EQ(CPMovingTexEffect::WrapOffset(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(CPMovingTexEffect::WrapOffset(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(CPMovingTexEffect::WrapOffset(-1.0f), 0.0f);
    EXPECT_FLOAT_EQ(CPMovingTexEffect::WrapOffset(-1.25f), 0.75f);
    // Floats near 3e9 lie 256 apart, so subtracting 1 repeatedly would never change the value; the
    // result has to come from a direct calculation.
    EXPECT_FLOAT_EQ(CPMovingTexEffect::WrapOffset(3.0e9f), 1.0f);
    EXPECT_FLOAT_EQ(CPMovingTexEffect::WrapOffset(std::numeric_limits<float>::infinity()), 0.0f);
}

TEST_F(VertexEffect, FlickSwingsTheAlphaFactorAroundTheMiddleOfItsLimits)
{
    CPFlickEffect flick(1.0f, 0, 255);
    int lowest = 255;
    int highest = 0;
    // 64 steps of 0.1 make 6.4, just over one sine period of 6.28, so both extremes are met.
    for (int step = 0; step < 64; ++step)
    {
        flick.Update(0.1f);
        lowest = std::min(lowest, flick.GetValue());
        highest = std::max(highest, flick.GetValue());
        // With limits 0 and 255 the half span is 127.5 and the middle 127, so the peak of 254.5 is
        // cut to 254 and 255 is never reached.
        const double expected = std::sin(flick.GetPhase() * 1.0f) * 127.5 + 127;
        EXPECT_EQ(flick.GetValue(), static_cast<int>(expected));
    }
    EXPECT_LE(lowest, 2);
    EXPECT_GE(highest, 252);
    EXPECT_LE(highest, 254);
}

TEST_F(VertexEffect, FlickScalesTheSourceAlphaAndWhitensTheColour)
{
    CPFlickEffect flick(0.0f, 100, 100); // sin(0) = 0: the value is the base, 100
    const CPRenderVertex result = ApplyOnce(flick, Vertex(0, 0, 0, 0), 0.5f);
    EXPECT_EQ(flick.GetValue(), 100);
    // 128 * 100 * 0.003921569 is about 50.2, cut to 50: the factor scales the source alpha instead
    // of replacing it.
    EXPECT_EQ(Alpha(result.diffuse), static_cast<D3DCOLOR>(0x80 * 100 * 0.003921569));
    EXPECT_EQ(result.diffuse & 0x00FFFFFFu, 0x00FFFFFFu);
}

TEST_F(VertexEffect, FlickWithLimitsOutsideTheByteClampsTheAlphaToTheByte)
{
    CPFlickEffect flick(1.0f, 0, 2000); // the value swings from about -768 to 1232
    CPRenderVertex source = Vertex(0, 0, 0, 0);
    // An opaque source makes the scaled alpha nearly equal to the value itself, so both ends of
    // the clamp are easy to hit.
    source.diffuse = 0xFF000000;
    bool sawNegative = false;
    bool sawAboveByte = false;
    for (int step = 0; step < 64; ++step)
    {
        const D3DCOLOR alpha = Alpha(ApplyOnce(flick, source, 0.1f).diffuse);
        const int value = flick.GetValue();
        sawNegative = sawNegative || value < 0;
        sawAboveByte = sawAboveByte || value > 255;
        const double scaled = 255.0 * value * 0.003921569;
        EXPECT_EQ(alpha, static_cast<D3DCOLOR>(std::clamp(static_cast<int>(scaled), 0, 255)));
    }
    // Without these two checks the loop could pass while the value never left the byte range.
    EXPECT_TRUE(sawNegative);
    EXPECT_TRUE(sawAboveByte);
}

TEST_F(VertexEffect, ApplyWorksInPlace)
{
    CPFadeEffect fade(0.0f);
    CPRenderVertex vertices[2] = {Vertex(1, 2, 0, 0), Vertex(3, 4, 0, 0)};
    // Source and destination are the same array, so each vertex must be read before it is
    // overwritten. Checking the second one shows that the whole count is handled.
    fade.Apply(vertices, vertices, 2);
    EXPECT_EQ(vertices[1].diffuse, 0xFFFFFFFFu);
    EXPECT_EQ(vertices[1].position.x, 3.0f);
}

TEST_F(VertexEffect, AListAppliesTheFirstFromTheSourceAndTheRestInPlace)
{
    CPVertexEffectList effects;
    // Two columns halve u, so the chain gives 1, 0.5, 0.25. If the second effect read the source
    // again, the result would be 0.5.
    effects.push_back(std::make_unique<CPAnimEffect>(2, 1, 0.0f));
    effects.push_back(std::make_unique<CPAnimEffect>(2, 1, 0.0f));
    const CPRenderVertex source = Vertex(0, 0, 1.0f, 1.0f);
    CPRenderVertex result;
    ApplyVertexEffects(effects, &result, &source, 1);
    EXPECT_FLOAT_EQ(result.texture0.x, 0.25f) << "halved twice";
    EXPECT_EQ(source.texture0.x, 1.0f);

    const CPVertexEffectList clones = CloneVertexEffects(effects);
    ASSERT_EQ(clones.size(), 2u);
    EXPECT_NE(clones[0].get(), effects[0].get());

    // An empty list still has to copy the vertex; result held u = 0.25 from the step before.
    ApplyVertexEffects({}, &result, &source, 1);
    EXPECT_EQ(result.texture0, source.texture0);
}
