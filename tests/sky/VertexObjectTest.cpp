/*
 * Drives the vertex object on a recording device and compares what is drawn with what was put in.
 * SetGeometry stores source vertices, indices and a working copy; Draw sends that working copy
 * once for each pass of the main effect, or a single time when there is none. Draw fails until
 * geometry is set and whenever the sky device is absent. The tests also fix what a failed call
 * leaves behind: refused geometry keeps the old lists, while the texture and effect slots follow
 * rules of their own.
 */
#include "DynamicSky/PVertexObject.h"
#include "Render/PDeviceListener.h"
#include "core/PLog.h"
#include "tests/render/TestImages.h"
#include "tests/sky/SkyDrawHost.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Vertex = CPVertexObject::Vertex;
using VertexList = CPVertexObject::VertexList;
using IndexList = CPVertexObject::IndexList;

// The pass counts differ, so the number of draws shows which technique is in use: two for the
// first, one for the second.
constexpr const char* kTwoPassEffect = "texture tex0;\n"
                                       "technique Sky { pass Back { } pass Front { } }\n"
                                       "technique Spare { pass Only { } }\n";
constexpr const char* kOnePassEffect = "texture tex0;\ntechnique Light { pass P0 { } }\n";
// The braces are left open so that the file exists but does not compile, a different failure from
// a missing file.
constexpr const char* kBrokenEffect = "technique Broken { pass P0 { \n";

// Fills all twelve fields. The fixed normal and specular values and the mirrored second texture
// pair make a dropped or swapped field visible in a comparison.
Vertex MakeVertex(float x, float y, float z, D3DCOLOR diffuse)
{
    Vertex vertex;
    vertex.x = x;
    vertex.y = y;
    vertex.z = z;
    vertex.nx = 0.5f;
    vertex.ny = 0.25f;
    vertex.nz = 0.125f;
    vertex.diffuse = diffuse;
    vertex.specular = 0x11223344;
    vertex.u0 = x;
    vertex.v0 = y;
    vertex.u1 = 1.0f - x;
    vertex.v1 = 1.0f - y;
    return vertex;
}

// A square of two triangles in the plane z = 0.
VertexList Square()
{
    return {MakeVertex(0, 0, 0, 0xFF0000FF), MakeVertex(1, 0, 0, 0xFF00FF00),
            MakeVertex(1, 1, 0, 0xFFFF0000), MakeVertex(0, 1, 0, 0x80808080)};
}

const IndexList kSquareIndices = {0, 1, 2, 0, 2, 3};

VertexList DrawnVertices(const D3DDrawRecord& record)
{
    VertexList vertices(record.vertices.size() / sizeof(Vertex));
    std::memcpy(vertices.data(), record.vertices.data(), vertices.size() * sizeof(Vertex));
    return vertices;
}

IndexList DrawnIndices(const D3DDrawRecord& record)
{
    IndexList indices(record.indices.size() / sizeof(WORD));
    std::memcpy(indices.data(), record.indices.data(), indices.size() * sizeof(WORD));
    return indices;
}

// Comparing bytes works because twelve 4-byte fields fill the 48-byte vertex without padding. It
// is stricter than comparing floats with ==, since 0 and -0 differ.
bool SameVertex(const Vertex& a, const Vertex& b)
{
    return std::memcmp(&a, &b, sizeof(Vertex)) == 0;
}

bool SameVertices(const VertexList& a, const VertexList& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        if (!SameVertex(a[i], b[i]))
            return false;
    }
    return true;
}

std::string TechniqueOf(ID3DXEffect* effect)
{
    D3DXTECHNIQUE_DESC description{};
    effect->GetTechniqueDesc(effect->GetCurrentTechnique(), &description);
    // A std::string must not be built from a null pointer, hence the test on the name.
    return description.Name != nullptr ? description.Name : "";
}

// The object comes last so that it is destroyed first, while the device in the draw host is still
// there.
class VertexObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder.WriteFile("Data/Sky/sky.fx", kTwoPassEffect);
        folder.WriteFile("Data/Sky/light.fx", kOnePassEffect);
        folder.WriteFile("Data/Sky/broken.fx", kBrokenEffect);
        folder.WriteFile("Data/Sky/sun.tga", MakeTga(4, 2, 0xFFFFFF00));
        folder.WriteFile("Data/Sky/moon.tga", MakeTga(8, 8, 0xFF808080));
        folder.WriteFile("Data/Sky/noise.tga", "not an image at all");
        // The log does not belong to the fixture and may hold reports from an earlier test; tests
        // that expect it to be empty depend on this call.
        GetLog().ClearReports();
    }

    static UINT TextureWidth(IDirect3DTexture9* texture)
    {
        D3DSURFACE_DESC description{};
        texture->GetLevelDesc(0, &description);
        return description.Width;
    }

    TempFolder folder;
    SkyDrawHost sky;
    CPVertexObject object;
};

} // namespace

TEST_F(VertexObjectTest, FirstGeometryMakesManagedWriteOnlyBuffersOfTheFixedSizes)
{
    // The buffers are made by the first SetGeometry, not by the constructor.
    EXPECT_EQ(object.GetVertexBuffer(), nullptr);
    EXPECT_EQ(object.GetIndexBuffer(), nullptr);

    ASSERT_EQ(object.SetGeometry(Square(), kSquareIndices, false), S_OK);

    D3DVERTEXBUFFER_DESC vertexDesc{};
    ASSERT_EQ(object.GetVertexBuffer()->GetDesc(&vertexDesc), D3D_OK);
    // The size is a fixed capacity, not the four vertices given: 20000 vertices of 48 bytes make
    // 960000, and 60000 indices of 2 bytes make the 120000 checked below.
    EXPECT_EQ(vertexDesc.Size, 960000u);
    // These flags stand for position, normal, diffuse, specular and two texture coordinate sets,
    // the fields MakeVertex fills. A change of the vertex layout has to change both.
    EXPECT_EQ(vertexDesc.FVF, 0x2D2u);
    EXPECT_EQ(vertexDesc.Usage, static_cast<DWORD>(D3DUSAGE_WRITEONLY));
    EXPECT_EQ(vertexDesc.Pool, D3DPOOL_MANAGED);
    D3DINDEXBUFFER_DESC indexDesc{};
    ASSERT_EQ(object.GetIndexBuffer()->GetDesc(&indexDesc), D3D_OK);
    EXPECT_EQ(indexDesc.Size, 120000u);
    EXPECT_EQ(indexDesc.Format, D3DFMT_INDEX16);
    EXPECT_EQ(indexDesc.Usage, static_cast<DWORD>(D3DUSAGE_WRITEONLY));
    EXPECT_EQ(indexDesc.Pool, D3DPOOL_MANAGED);

    IDirect3DVertexBuffer9* firstBuffer = object.GetVertexBuffer();
    // A later list is written into the same buffer, which the fixed capacity makes possible.
    ASSERT_EQ(object.SetGeometry(Square(), {0, 1, 2}, false), S_OK);
    EXPECT_EQ(object.GetVertexBuffer(), firstBuffer);
}

TEST_F(VertexObjectTest, WithoutAnEffectTheListIsDrawnOnceWithTheFixedFunctionState)
{
    ASSERT_EQ(object.SetGeometry(Square(), kSquareIndices, false), S_OK);

    EXPECT_EQ(object.Draw(0.02f), D3D_OK);

    ASSERT_EQ(sky.Draws().size(), 1u);
    const D3DDrawRecord& draw = sky.Draws().front();
    EXPECT_EQ(draw.call, D3DDrawCall::IndexedPrimitive);
    EXPECT_EQ(draw.primitiveType, D3DPT_TRIANGLELIST);
    // Six indices make two triangles, and the vertex range covers the four in use, not the whole
    // capacity.
    EXPECT_EQ(draw.primitiveCount, 2u);
    EXPECT_EQ(draw.baseVertexIndex, 0);
    EXPECT_EQ(draw.minVertexIndex, 0u);
    EXPECT_EQ(draw.numVertices, 4u);
    EXPECT_EQ(draw.startIndex, 0u);
    EXPECT_EQ(draw.vertexStride, 48u);
    EXPECT_EQ(draw.indexFormat, D3DFMT_INDEX16);
    EXPECT_EQ(draw.state.fvf, 0x2D2u);
    EXPECT_EQ(draw.state.effect.effect, nullptr);
    EXPECT_TRUE(SameVertices(DrawnVertices(draw), Square()));
    EXPECT_EQ(DrawnIndices(draw), kSquareIndices);
}

TEST_F(VertexObjectTest, WithAnEffectEachPassDrawsTheListWithTheTextureBound)
{
    ASSERT_EQ(object.SetTexture("Data\\Sky\\sun.tga"), D3D_OK);
    ASSERT_EQ(object.SetEffect("Data\\Sky\\sky.fx"), D3D_OK);
    ASSERT_EQ(object.SetGeometry(Square(), kSquareIndices, false), S_OK);

    EXPECT_EQ(object.Draw(0.02f), D3D_OK);

    // One Draw gives two records because the technique has two passes, and the full list is drawn
    // in each.
    ASSERT_EQ(sky.Draws().size(), 2u);
    for (int pass = 0; pass < 2; ++pass)
    {
        const D3DDrawRecord& draw = sky.Draws()[static_cast<std::size_t>(pass)];
        EXPECT_EQ(draw.state.effect.effect, object.GetEffect());
        EXPECT_EQ(draw.state.effect.technique, "Sky");
        EXPECT_EQ(draw.state.effect.pass, pass);
        EXPECT_EQ(draw.primitiveCount, 2u);
        EXPECT_TRUE(SameVertices(DrawnVertices(draw), Square()));
    }
    IDirect3DBaseTexture9* bound = nullptr;
    ASSERT_EQ(object.GetEffect()->GetTexture("tex0", &bound), D3D_OK);
    EXPECT_EQ(bound, object.GetTexture());
    // An effect's GetTexture adds a reference for the caller, which has to be given back or the
    // texture would outlive its owner.
    if (bound != nullptr)
        bound->Release();
    // Draw must end the effect it began; otherwise it would still be active for whatever is drawn
    // next.
    EXPECT_EQ(sky.Device().State().effect.effect, nullptr);
}

TEST_F(VertexObjectTest, NothingIsDrawnWithoutTheSkyDeviceOrBeforeAnyGeometry)
{
    // The device is present here, so the lack of geometry alone causes the failure. Below it is
    // the other way round.
    EXPECT_EQ(object.Draw(0.02f), E_FAIL);

    ASSERT_EQ(object.SetGeometry(Square(), kSquareIndices, false), S_OK);
    g_SkyDevice = nullptr;
    EXPECT_EQ(object.Draw(0.02f), E_FAIL);

    EXPECT_TRUE(sky.Draws().empty());
}

TEST_F(VertexObjectTest, TransformedPositionsAreDrawnWhenTheWorkingCopyIsKept)
{
    ASSERT_EQ(object.SetGeometry(Square(), kSquareIndices, false), S_OK);
    D3DXMATRIX moved;
    D3DXMatrixTranslation(&moved, 10.0f, -2.0f, 5.0f);
    D3DXMATRIX scaled;
    D3DXMatrixScaling(&scaled, 2.0f, 2.0f, 2.0f);
    // With row vectors the left matrix acts first. Corner (1, 1, 0) is scaled to (2, 2, 0) and
    // then moved to (12, 0, 5).
    object.TransformVertices(scaled * moved);

    // Passing true keeps the working copy, so the transformed positions are uploaded although the
    // source list is handed in.
    ASSERT_EQ(object.SetGeometry(object.GetSourceVertices(), object.GetIndices(), true), S_OK);
    ASSERT_EQ(object.Draw(0.0f), D3D_OK);

    VertexList expected = Square();
    for (Vertex& vertex : expected)
    {
        vertex.x = vertex.x * 2.0f + 10.0f;
        vertex.y = vertex.y * 2.0f - 2.0f;
        vertex.z = vertex.z * 2.0f + 5.0f;
    }
    ASSERT_EQ(sky.Draws().size(), 1u);
    // These small whole numbers are exact in float, so comparing bytes is possible. It also shows
    // that normals, colours and texture coordinates were left untransformed.
    EXPECT_TRUE(SameVertices(DrawnVertices(sky.Draws()[0]), expected));
    EXPECT_TRUE(SameVertices(object.GetSourceVertices(), Square()));

    // Passing false copies the source over the working copy, which undoes the transform.
    ASSERT_EQ(object.SetGeometry(object.GetSourceVertices(), object.GetIndices(), false), S_OK);
    ASSERT_EQ(object.Draw(0.0f), D3D_OK);
    ASSERT_EQ(sky.Draws().size(), 2u);
    EXPECT_TRUE(SameVertices(DrawnVertices(sky.Draws()[1]), Square()));
}

// Keeping a working copy that does not match the new source vertices would
// upload vertices that are not there; the source vertices are taken instead.
TEST_F(VertexObjectTest, KeepingAWorkingCopyOfAnotherSizeTakesTheNewSourceVertices)
{
    // There is no working copy yet, 0 vertices against 4, so this first call falls back to the
    // source too. The triangle below repeats it with 4 against 3.
    ASSERT_EQ(object.SetGeometry(Square(), kSquareIndices, true), S_OK);
    ASSERT_EQ(object.Draw(0.0f), D3D_OK);

    const VertexList triangle = {MakeVertex(0, 0, 1, 1), MakeVertex(1, 0, 1, 2),
                                 MakeVertex(0, 1, 1, 3)};
    ASSERT_EQ(object.SetGeometry(triangle, {0, 1, 2}, true), S_OK);
    ASSERT_EQ(object.Draw(0.0f), D3D_OK);

    ASSERT_EQ(sky.Draws().size(), 2u);
    EXPECT_TRUE(SameVertices(DrawnVertices(sky.Draws()[0]), Square()));
    EXPECT_TRUE(SameVertices(DrawnVertices(sky.Draws()[1]), triangle));
    EXPECT_TRUE(SameVertices(object.GetWorkingVertices(), triangle));
}

TEST_F(VertexObjectTest, GeometryTheBuffersCannotHoldIsRefusedAndTheOldOneKept)
{
    struct Case
    {
        const char* name;
        std::size_t vertices;
        IndexList indices;
    };
    // 60003 is a multiple of three, so the case fails on the limit of 60000 and not as a partial
    // triangle.
    IndexList tooManyIndices(60003, 0);
    // The other cases also sit just past a rule: one vertex over 20000, index 3 where 0 to 2
    // exist, and a fourth index left over after a whole triangle.
    const Case cases[] = {
        {"too many vertices", 20001, {0, 1, 2}},
        {"too many indices", 3, tooManyIndices},
        {"index past the vertices", 3, {0, 1, 3}},
        {"partial triangle", 3, {0, 1, 2, 0}},
    };
    ASSERT_EQ(object.SetGeometry(Square(), kSquareIndices, false), S_OK);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Cleared in each round, so that the report found below comes from this refusal.
        GetLog().ClearReports();
        const VertexList vertices(c.vertices, MakeVertex(3, 3, 3, 3));

        EXPECT_EQ(object.SetGeometry(vertices, c.indices, false), E_INVALIDARG);

        EXPECT_TRUE(HasReport("VertexObject: geometry of"));
        // The checks have to run before anything is stored or uploaded, so the lists are compared
        // here and the drawn buffer after the loop.
        EXPECT_TRUE(SameVertices(object.GetSourceVertices(), Square()));
        EXPECT_EQ(object.GetIndices(), kSquareIndices);
    }
    ASSERT_EQ(object.Draw(0.0f), D3D_OK);
    EXPECT_TRUE(SameVertices(DrawnVertices(sky.Draws().back()), Square()));
}

TEST_F(VertexObjectTest, GeometryFillingTheBuffersExactlyIsAccepted)
{
    VertexList vertices(20000, MakeVertex(1, 2, 3, 4));
    // The last vertex differs from the rest and the last index points to it, so an upload cut
    // short by one vertex would show.
    vertices.back() = MakeVertex(7, 8, 9, 10);
    IndexList indices(60000, 0);
    indices.back() = 19999;

    ASSERT_EQ(object.SetGeometry(vertices, indices, false), S_OK);
    ASSERT_EQ(object.Draw(0.0f), D3D_OK);

    ASSERT_EQ(sky.Draws().size(), 1u);
    EXPECT_EQ(sky.Draws()[0].primitiveCount, 20000u);
    EXPECT_EQ(sky.Draws()[0].numVertices, 20000u);
    EXPECT_TRUE(SameVertex(DrawnVertices(sky.Draws()[0]).back(), vertices.back()));
}

TEST_F(VertexObjectTest, AMissingTextureFileKeepsTheTextureAndABrokenOneIsReported)
{
    ASSERT_EQ(object.SetTexture("Data\\Sky\\sun.tga"), D3D_OK);
    IDirect3DTexture9* sun = object.GetTexture();
    ASSERT_NE(sun, nullptr);
    EXPECT_EQ(TextureWidth(sun), 4u);

    // A missing file fails without a report and leaves the loaded texture in its slot.
    EXPECT_TRUE(FAILED(object.SetTexture("Data\\Sky\\missing.tga")));
    EXPECT_EQ(object.GetTexture(), sun);
    EXPECT_TRUE(GetLog().Reports().empty());

    ASSERT_EQ(object.SetTexture("Data\\Sky\\moon.tga"), D3D_OK);
    ASSERT_NE(object.GetTexture(), nullptr);
    EXPECT_EQ(TextureWidth(object.GetTexture()), 8u);

    // A file that is there but cannot be read as an image empties the slot and is logged.
    EXPECT_TRUE(FAILED(object.SetTexture("Data\\Sky\\noise.tga")));
    EXPECT_EQ(object.GetTexture(), nullptr);
    EXPECT_TRUE(HasReport("DXError if VertexObject"));
}

TEST_F(VertexObjectTest, EffectSlotsLoadTheFirstValidTechniqueAndEmptyOnFailure)
{
    ASSERT_EQ(object.SetEffect("Data\\Sky\\sky.fx"), D3D_OK);
    ASSERT_EQ(object.SetLightEffect("Data\\Sky\\light.fx"), D3D_OK);
    ASSERT_NE(object.GetEffect(), nullptr);
    ASSERT_NE(object.GetLightEffect(), nullptr);
    EXPECT_EQ(TechniqueOf(object.GetEffect()), "Sky");
    EXPECT_EQ(TechniqueOf(object.GetLightEffect()), "Light");

    // Unlike a texture slot, an effect slot is emptied even when the file is merely missing,
    // though still without a report. The log has to be checked before the broken file adds one.
    EXPECT_TRUE(FAILED(object.SetEffect("Data\\Sky\\missing.fx")));
    EXPECT_EQ(object.GetEffect(), nullptr);
    EXPECT_TRUE(GetLog().Reports().empty());

    EXPECT_TRUE(FAILED(object.SetLightEffect("Data\\Sky\\broken.fx")));
    EXPECT_EQ(object.GetLightEffect(), nullptr);
    EXPECT_TRUE(HasReport("DXError if VertexObject"));
}

TEST_F(VertexObjectTest, TheSecondEffectIsNeverDrawnWith)
{
    ASSERT_EQ(object.SetLightEffect("Data\\Sky\\light.fx"), D3D_OK);
    ASSERT_EQ(object.SetGeometry(Square(), kSquareIndices, false), S_OK);

    ASSERT_EQ(object.Draw(0.0f), D3D_OK);

    ASSERT_EQ(sky.Draws().size(), 1u);
    // The light effect is loaded, yet the draw is recorded without an effect: filling the second
    // slot does not change how Draw works.
    EXPECT_EQ(sky.Draws()[0].state.effect.effect, nullptr);
}

// The device refuses a reset while an effect has not heard of the loss.
TEST_F(VertexObjectTest, BothEffectsHearOfTheLossSoTheDeviceResetsAndDrawingGoesOn)
{
    ASSERT_EQ(object.SetEffect("Data\\Sky\\sky.fx"), D3D_OK);
    ASSERT_EQ(object.SetLightEffect("Data\\Sky\\light.fx"), D3D_OK);
    ASSERT_EQ(object.SetGeometry(Square(), kSquareIndices, false), S_OK);
    D3DDevice& device = sky.Device();
    // The scene is closed before the reset and opened again afterwards, because drawing has to
    // happen inside a scene.
    ASSERT_EQ(device.EndScene(), D3D_OK);
    device.SetDeviceLost(true);
    device.SetDeviceResettable();

    // The order is fixed: the effects must release their device state before Reset and may take it
    // up again only after it has succeeded.
    NotifyDeviceLost();
    // Reset takes a pointer to non-const parameters, so it is given a copy.
    D3DPRESENT_PARAMETERS parameters = device.PresentationParameters();
    ASSERT_EQ(device.Reset(&parameters), D3D_OK);
    NotifyDeviceReset();

    ASSERT_EQ(device.BeginScene(), D3D_OK);
    EXPECT_EQ(object.Draw(0.0f), D3D_OK);
    // Geometry is not set again, since managed buffers keep their contents through a reset. The
    // two records are the two passes of one Draw.
    ASSERT_EQ(sky.Draws().size(), 2u);
    EXPECT_TRUE(SameVertices(DrawnVertices(sky.Draws()[1]), Square()));
}

TEST_F(VertexObjectTest, TheObjectReleasesItsBuffersTextureAndEffectsWhenItEnds)
{
    D3DDevice& device = sky.Device();
    // The host may own resources itself, so the test compares against these starting counts.
    const UINT managedBefore = device.LiveResourceCount(D3DPOOL_MANAGED);
    const UINT defaultBefore = device.LiveResourceCount(D3DPOOL_DEFAULT);
    auto made = std::make_unique<CPVertexObject>();
    ASSERT_EQ(made->SetTexture("Data\\Sky\\sun.tga"), D3D_OK);
    ASSERT_EQ(made->SetEffect("Data\\Sky\\sky.fx"), D3D_OK);
    ASSERT_EQ(made->SetLightEffect("Data\\Sky\\light.fx"), D3D_OK);
    ASSERT_EQ(made->SetGeometry(Square(), kSquareIndices, false), S_OK);
    ASSERT_EQ(made->Draw(0.0f), D3D_OK);
    // Two of the three managed resources are the vertex and index buffers; with one texture and
    // two effects the total is five.
    EXPECT_EQ(device.LiveResourceCount(D3DPOOL_MANAGED), managedBefore + 3);
    EXPECT_EQ(device.LiveResourceCount(D3DPOOL_DEFAULT), defaultBefore + 2);

    made.reset();
    // The device keeps references to the bound buffers, so they would still count as live until
    // they are unbound.
    device.SetStreamSource(0, nullptr, 0, 0);
    device.SetIndices(nullptr);

    EXPECT_EQ(device.LiveResourceCount(D3DPOOL_MANAGED), managedBefore);
    EXPECT_EQ(device.LiveResourceCount(D3DPOOL_DEFAULT), defaultBefore);
}
