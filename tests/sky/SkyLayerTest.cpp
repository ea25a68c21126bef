/*
 * Checks the sky layer against positions worked out separately with small vector helpers, then
 * against the vertices that reach the device. A test sets axis, radius, phase and angle, builds
 * the quad and calls Update, which first places the layer on its orbit and then draws it. The
 * setters therefore have to come before Update, and Build before any Update that is expected to
 * draw. The recorder in the draw host gathers draws across calls, so a loop that counts draws
 * drops the old records first.
 */
#include "DynamicSky/PSkyLayer.h"
#include "tests/render/TestImages.h"
#include "tests/sky/SkyDrawHost.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace
{

using Vertex = CPVertexObject::Vertex;

constexpr float kPi = std::numbers::pi_v<float>;
// Near scales this by one plus the expected length: at radius 100 a point may be off by about
// 0.0101, near zero by about 0.0001.
constexpr float kTolerance = 1e-4f;

struct Vec
{
    float x, y, z;
};

Vec ToVec(const D3DXVECTOR3& v)
{
    return {v.x, v.y, v.z};
}

Vec Add(Vec a, Vec b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

Vec Sub(Vec a, Vec b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Vec Mul(Vec a, float f)
{
    return {a.x * f, a.y * f, a.z * f};
}

float Dot(Vec a, Vec b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vec Cross(Vec a, Vec b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Length(Vec a)
{
    return std::sqrt(Dot(a, a));
}

Vec Unit(Vec a)
{
    return Mul(a, 1.0f / Length(a));
}

// v turned by t about k: v cos t + (k x v) sin t + k (k . v)(1 - cos t).
Vec Turn(Vec v, Vec k, float t)
{
    // The formula holds for a unit axis, so k is normalised here and Orient can pass its cross
    // product as it is.
    k = Unit(k);
    return Add(Add(Mul(v, std::cos(t)), Mul(Cross(k, v), std::sin(t))),
               Mul(k, Dot(k, v) * (1.0f - std::cos(t))));
}

// Turns (0, 0, 1) onto the unit axis, as the layer's orientation does.
Vec Orient(Vec v, Vec axis)
{
    const Vec z{0, 0, 1};
    // The cross product vanishes when the axis is parallel to z and then gives no turning axis, so
    // callers pass other axes. For (0, 1, -1) made unit, the dot product is -0.707 and the turn
    // 135 degrees.
    return Turn(v, Cross(z, axis), std::acos(Dot(z, axis)));
}

::testing::AssertionResult Near(Vec actual, Vec expected)
{
    // A NaN makes this comparison false, so it counts as a mismatch.
    if (Length(Sub(actual, expected)) <= kTolerance * (1.0f + Length(expected)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not (" << expected.x
           << ", " << expected.y << ", " << expected.z << ")";
}

std::vector<Vertex> DrawnVertices(const D3DDrawRecord& record)
{
    // The record holds raw bytes, so the vertex count is the byte size divided by the vertex size.
    std::vector<Vertex> vertices(record.vertices.size() / sizeof(Vertex));
    std::memcpy(vertices.data(), record.vertices.data(), vertices.size() * sizeof(Vertex));
    return vertices;
}

Vec PositionOf(const Vertex& vertex)
{
    return {vertex.x, vertex.y, vertex.z};
}

UINT TextureWidth(IDirect3DTexture9* texture)
{
    D3DSURFACE_DESC description{};
    texture->GetLevelDesc(0, &description);
    return description.Width;
}

// Members are destroyed in reverse order. The layer is declared last so that it lets go of its
// texture and effect while the draw host still exists.
class SkyLayerTest : public ::testing::Test
{
protected:
    // Textures differ in width (2, 4, 8) and effects in technique name, so a test can tell from
    // the loaded resource which file it came from.
    void SetUp() override
    {
        folder.WriteFile("Data/Sky/layer0.fx", "texture tex0;\ntechnique First { pass P0 { } }\n");
        folder.WriteFile("Data/Sky/layer1.fx", "texture tex0;\ntechnique Second { pass P0 { } }\n");
        folder.WriteFile("Data/Sky/a.tga", MakeTga(2, 2, 0xFFFFFFFF));
        folder.WriteFile("Data/Sky/b.tga", MakeTga(4, 4, 0xFFFFFFFF));
        folder.WriteFile("Data/Sky/c.tga", MakeTga(8, 8, 0xFFFFFFFF));
        layer.SetEffectNames("Data\\Sky\\layer0.fx", "Data\\Sky\\layer1.fx");
    }

    // Sets the layer on its orbit and builds it as the sky description does.
    void Place(Vec axis, float radius, float phaseDegrees, float halfSize)
    {
        ASSERT_EQ(layer.SetAxis(D3DXVECTOR3(axis.x, axis.y, axis.z)), S_OK);
        layer.SetOrbitRadius(radius);
        layer.SetPhaseDegrees(phaseDegrees);
        ASSERT_EQ(layer.Build(halfSize), S_OK);
    }

    TempFolder folder;
    SkyDrawHost sky;
    CPSkyLayer layer;
};

} // namespace

TEST_F(SkyLayerTest, BuildMakesTheQuadInThePlaneYZeroWithTextureAndFirstEffect)
{
    layer.AddTexture("Data\\Sky\\b.tga");
    ASSERT_EQ(layer.Build(3.0f), S_OK);

    const std::vector<Vertex>& quad = layer.GetSourceVertices();
    ASSERT_EQ(quad.size(), 4u);
    // Half size 3 puts the corners at plus and minus 3 in x and z. They run round the square; the
    // index list and the edge checks on drawn corners 0, 1 and 3 rely on that order.
    const Vec corners[] = {{-3, 0, -3}, {3, 0, -3}, {3, 0, 3}, {-3, 0, 3}};
    const float uv[][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (std::size_t i = 0; i < 4; ++i)
    {
        EXPECT_TRUE(Near(PositionOf(quad[i]), corners[i]));
        EXPECT_TRUE(Near({quad[i].nx, quad[i].ny, quad[i].nz}, {1, 1, 1}));
        EXPECT_EQ(quad[i].diffuse, 0xFF000014u);
        EXPECT_EQ(quad[i].u0, uv[i][0]);
        EXPECT_EQ(quad[i].v0, uv[i][1]);
    }
    EXPECT_EQ(layer.GetIndices(), (CPVertexObject::IndexList{0, 1, 2, 0, 2, 3}));
    ASSERT_NE(layer.GetTexture(), nullptr);
    EXPECT_EQ(TextureWidth(layer.GetTexture()), 4u);
    ASSERT_NE(layer.GetEffect(), nullptr);
    EXPECT_EQ(layer.GetEffectIndex(), 0);
}

TEST_F(SkyLayerTest, TheAxisZeroZeroOneGivesTheIdentityAndAnOrbitInTheXYPlane)
{
    Place({0, 0, 1}, 100.0f, 30.0f, 1.0f);

    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // Comparing bytes demands the exact identity: a rounding error or even a minus zero would
    // fail.
    EXPECT_EQ(std::memcmp(&layer.GetOrientation(), &identity, sizeof(D3DXMATRIX)), 0);
    for (float angle : {0.0f, 0.4f, 1.7f, 3.0f, 5.5f})
    {
        layer.SetAngle(angle);
        ASSERT_EQ(layer.Update(0.02f), D3D_OK);
        const Vec position = ToVec(layer.GetPosition());
        EXPECT_NEAR(position.z, 0.0f, kTolerance);
        EXPECT_NEAR(Length(position), 100.0f, 100.0f * kTolerance);
        // The angle runs against the phase, and the orbit starts half a turn round. With phase 30
        // degrees and angle 0, t is 0.5236 + 3.1416 = 3.6652 and the point is (-86.6, -50, 0).
        const float t = 30.0f * 0.017453292f - angle + kPi;
        EXPECT_TRUE(Near(position, {100.0f * std::cos(t), 100.0f * std::sin(t), 0.0f}));
    }
}

TEST_F(SkyLayerTest, TheOrientationTurnsZOntoTheNormalisedAxisAndCarriesTheOrbit)
{
    struct Case
    {
        Vec axis;
        float phaseDegrees;
        float angle;
    };
    // None of the axes has unit length, so normalising is tested too. Two have a negative z and
    // need a turn of more than 90 degrees, the last one about 176.
    const Case cases[] = {
        {{1, 2, 3}, 45.0f, 0.3f},
        {{-4, 0.5f, 1}, 120.0f, 2.0f},
        {{0, 1, -1}, -30.0f, 5.0f},
        {{0.2f, -0.1f, -3}, 10.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.phaseDegrees);
        Place(c.axis, 50.0f, c.phaseDegrees, 1.0f);
        layer.SetAngle(c.angle);
        ASSERT_EQ(layer.Update(0.0f), D3D_OK);

        const Vec axis = Unit(c.axis);
        EXPECT_TRUE(Near(ToVec(layer.GetAxis()), axis));
        D3DXVECTOR3 turnedZ;
        const D3DXVECTOR3 z(0, 0, 1);
        D3DXVec3TransformNormal(&turnedZ, &z, &layer.GetOrientation());
        EXPECT_TRUE(Near(ToVec(turnedZ), axis));
        const float t = c.phaseDegrees * 0.017453292f - c.angle + kPi;
        // The start point is first tilted into the orbit plane, then turned about the axis; the
        // two turns cannot be swapped.
        const Vec expected = Turn(Orient({50, 0, 0}, axis), axis, t);
        EXPECT_TRUE(Near(ToVec(layer.GetPosition()), expected));
    }
}

TEST_F(SkyLayerTest, WithPhaseEqualToAngleTheLayerSitsOppositeTheOrientedXAxis)
{
    Place({1, 1, 1}, 80.0f, 57.0f, 1.0f);
    // Equal phase and angle cancel and leave t at pi. The oriented x axis is perpendicular to the
    // orbit axis, so half a turn just negates it.
    layer.SetAngle(layer.GetPhase());

    ASSERT_EQ(layer.Update(0.0f), D3D_OK);

    const Vec expected = Mul(Orient({1, 0, 0}, Unit({1, 1, 1})), -80.0f);
    EXPECT_TRUE(Near(ToVec(layer.GetPosition()), expected));
}

// The drawn quad is centred on the layer, lies across the line to the origin
// and has its local z edge along minus the position turned a quarter turn
// about the horizontal h.
TEST_F(SkyLayerTest, TheDrawnQuadFacesTheOriginAndRollsItsZEdgeOntoQ)
{
    const Vec axes[] = {{0, 0, 1}, {1, 2, 3}, {-1, 0.3f, 0.2f}};
    for (const Vec& axisCase : axes)
    {
        SCOPED_TRACE(axisCase.x);
        Place(axisCase, 200.0f, 20.0f, 5.0f);
        layer.SetAngle(0.7f);
        layer.SetScale(2.0f);
        sky.Recorder().DropRecords();

        ASSERT_EQ(layer.Update(0.0f), D3D_OK);

        ASSERT_EQ(sky.Draws().size(), 1u);
        const std::vector<Vertex> drawn = DrawnVertices(sky.Draws()[0]);
        ASSERT_EQ(drawn.size(), 4u);
        const Vec position = ToVec(layer.GetPosition());
        const Vec toOrigin = Unit(Mul(position, -1.0f));
        Vec centre{0, 0, 0};
        for (const Vertex& vertex : drawn)
        {
            centre = Add(centre, Mul(PositionOf(vertex), 0.25f));
            EXPECT_NEAR(Dot(Sub(PositionOf(vertex), position), toOrigin), 0.0f, 1e-2f);
            // Half size 5 times scale 2 gives a half edge of 10, so a corner lies about 14.14 from
            // the centre.
            EXPECT_NEAR(Length(Sub(PositionOf(vertex), position)), 10.0f * std::sqrt(2.0f), 1e-2f);
        }
        EXPECT_TRUE(Near(centre, position));
        // For a layer on the minus x axis the direction to the origin is (1, 0, 0), h is (0, 0,
        // -1) and q is (0, -1, 0), so there the z edge points straight down.
        const Vec h = Turn(Unit({-position.x, 0, -position.z}), {0, 1, 0}, kPi / 2);
        const Vec q = Unit(Turn(Mul(position, -1.0f), h, kPi / 2));
        const Vec zEdge = Unit(Sub(PositionOf(drawn[3]), PositionOf(drawn[0])));
        EXPECT_TRUE(Near(zEdge, q));
        const Vec xEdge = Unit(Sub(PositionOf(drawn[1]), PositionOf(drawn[0])));
        // z cross x is the local y direction, so the sign counts: a quad with its back to the
        // origin passes the plane check above but fails here.
        EXPECT_TRUE(Near(Cross(zEdge, xEdge), toOrigin));
    }
}

// Straight above or below the origin the facing and roll axes vanish: the
// quad lies flat, centred on the layer, with finite corners.
TEST_F(SkyLayerTest, ALayerStraightAboveOrBelowTheOriginIsDrawnFlat)
{
    // With angle 0, phase -90 gives t = 90 degrees and the point (0, 60, 0); phase 90 gives 270
    // degrees and (0, -60, 0).
    for (float phaseDegrees : {-90.0f, 90.0f})
    {
        SCOPED_TRACE(phaseDegrees);
        Place({0, 0, 1}, 60.0f, phaseDegrees, 1.0f);
        sky.Recorder().DropRecords();

        ASSERT_EQ(layer.Update(0.0f), D3D_OK);

        const Vec position = ToVec(layer.GetPosition());
        EXPECT_NEAR(std::fabs(position.y), 60.0f, 1e-3f);
        ASSERT_EQ(sky.Draws().size(), 1u);
        const std::vector<Vertex> drawn = DrawnVertices(sky.Draws()[0]);
        ASSERT_EQ(drawn.size(), 4u);
        for (const Vertex& vertex : drawn)
        {
            EXPECT_TRUE(std::isfinite(vertex.x) && std::isfinite(vertex.y) &&
                        std::isfinite(vertex.z));
            EXPECT_NEAR(vertex.y, position.y, 1e-3f);
            EXPECT_NEAR(Length(Sub(PositionOf(vertex), position)), std::sqrt(2.0f), 1e-3f);
        }
    }
}

TEST_F(SkyLayerTest, NextTextureCyclesThroughTheNamesAndLoadsEach)
{
    layer.AddTexture("Data\\Sky\\a.tga");
    layer.AddTexture("Data\\Sky\\b.tga");
    layer.AddTexture("Data\\Sky\\c.tga");
    ASSERT_EQ(layer.Build(1.0f), S_OK);

    // Build starts at index 0, so the third step wraps from 2 to 0. The widths show that the
    // texture changes along with the index.
    const int expectedIndex[] = {1, 2, 0, 1};
    const UINT expectedWidth[] = {4, 8, 2, 4};
    for (std::size_t step = 0; step < 4; ++step)
    {
        EXPECT_EQ(layer.NextTexture(), D3D_OK);
        EXPECT_EQ(layer.GetTextureIndex(), expectedIndex[step]);
        ASSERT_NE(layer.GetTexture(), nullptr);
        EXPECT_EQ(TextureWidth(layer.GetTexture()), expectedWidth[step]);
    }
}

TEST_F(SkyLayerTest, ALayerWithoutTexturesIsDrawnUntextured)
{
    Place({0, 1, 0}, 10.0f, 0.0f, 1.0f);

    // S_FALSE is still a success code: with no names there is nothing to step to and the index
    // stays 0.
    EXPECT_EQ(layer.NextTexture(), S_FALSE);
    EXPECT_EQ(layer.GetTextureIndex(), 0);
    EXPECT_EQ(layer.GetTexture(), nullptr);
    ASSERT_EQ(layer.Update(0.0f), D3D_OK);
    ASSERT_EQ(sky.Draws().size(), 1u);
}

TEST_F(SkyLayerTest, SetAlphaColoursTheFourVerticesAndTheDrawnQuad)
{
    struct Case
    {
        int alpha;
        D3DCOLOR colour;
    };
    // Alpha fills the top byte, 55 being 0x37. Values outside 0 to 255 are clamped, so 300 gives
    // 0xFF and -5 gives 0x00, while the colour bytes stay as built.
    const Case cases[] = {
        {55, 0x37000014}, {0, 0x00000014}, {255, 0xFF000014}, {300, 0xFF000014}, {-5, 0x00000014}};
    Place({0, 0, 1}, 10.0f, 0.0f, 1.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.alpha);
        sky.Recorder().DropRecords();

        layer.SetAlpha(c.alpha);
        ASSERT_EQ(layer.Update(0.0f), D3D_OK);

        for (const Vertex& vertex : layer.GetWorkingVertices())
            EXPECT_EQ(vertex.diffuse, c.colour);
        ASSERT_EQ(sky.Draws().size(), 1u);
        for (const Vertex& vertex : DrawnVertices(sky.Draws()[0]))
            EXPECT_EQ(vertex.diffuse, c.colour);
    }
}

TEST_F(SkyLayerTest, SelectEffectLoadsTheNamedEffectAndRefusesOtherIndices)
{
    ASSERT_EQ(layer.SelectEffect(1), D3D_OK);
    ASSERT_NE(layer.GetEffect(), nullptr);
    EXPECT_EQ(layer.GetEffectIndex(), 1);
    D3DXTECHNIQUE_DESC description{};
    layer.GetEffect()->GetTechniqueDesc(layer.GetEffect()->GetCurrentTechnique(), &description);
    EXPECT_STREQ(description.Name, "Second");
    ID3DXEffect* second = layer.GetEffect();

    EXPECT_EQ(layer.SelectEffect(2), E_INVALIDARG);
    EXPECT_EQ(layer.SelectEffect(-1), E_INVALIDARG);

    EXPECT_EQ(layer.GetEffectIndex(), 1);
    // The pointer is compared as well, because a refused index must leave the loaded effect alone
    // and not just the index.
    EXPECT_EQ(layer.GetEffect(), second);
}

TEST_F(SkyLayerTest, AZeroOrNonFiniteAxisIsRefusedAndTheOldOneKept)
{
    // Length 5 gives (0, 0.6, 0.8), the axis that has to survive. A zero, NaN or infinite vector
    // cannot be normalised to a direction.
    ASSERT_EQ(layer.SetAxis(D3DXVECTOR3(0, 3, 4)), S_OK);
    const D3DXMATRIX orientation = layer.GetOrientation();
    const D3DXVECTOR3 refused[] = {D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(std::nanf(""), 1, 0),
                                   D3DXVECTOR3(INFINITY, 0, 0)};
    for (const D3DXVECTOR3& axis : refused)
    {
        EXPECT_EQ(layer.SetAxis(axis), E_INVALIDARG);
        EXPECT_TRUE(Near(ToVec(layer.GetAxis()), {0, 0.6f, 0.8f}));
        EXPECT_EQ(std::memcmp(&layer.GetOrientation(), &orientation, sizeof(D3DXMATRIX)), 0);
    }
}

TEST_F(SkyLayerTest, WithoutTheSkyDeviceTheLayerMovesButDrawsNothing)
{
    Place({0, 0, 1}, 10.0f, 0.0f, 1.0f);
    // Cleared after Place, so that Build still has its device.
    g_SkyDevice = nullptr;

    EXPECT_EQ(layer.Update(0.0f), E_FAIL);

    // The move is done before the draw fails: phase and angle 0 give t = pi, and radius 10 gives
    // (-10, 0, 0).
    EXPECT_TRUE(Near(ToVec(layer.GetPosition()), {-10, 0, 0}));
    EXPECT_TRUE(sky.Draws().empty());
}

TEST_F(SkyLayerTest, UpdateBeforeBuildDrawsNothing)
{
    ASSERT_EQ(layer.SetAxis(D3DXVECTOR3(0, 0, 1)), S_OK);
    layer.SetOrbitRadius(5.0f);

    // The orbit needs no geometry, so the position is still worked out; the draw fails because
    // Build has not supplied a quad.
    EXPECT_EQ(layer.Update(0.0f), E_FAIL);

    EXPECT_TRUE(Near(ToVec(layer.GetPosition()), {-5, 0, 0}));
    EXPECT_TRUE(sky.Draws().empty());
}
