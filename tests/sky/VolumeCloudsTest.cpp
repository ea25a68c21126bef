/*
 * Passes cloud sets to the volume cloud drawer and checks the vertex list it sends to the device.
 * Set and cloud files in a temporary folder are loaded into a cloud set; DrawSets then gathers the
 * visible puffs, orders them by depth along the view, turns each into a quad and issues one draw.
 * Visibility and fade belong to the set, so they have to be set and updated before DrawSets is
 * called.
 */
#include "DynamicSky/PCloudSet.h"
#include "DynamicSky/PVolumeClouds.h"
#include "tests/render/TestImages.h"
#include "tests/sky/SkyDrawHost.h"
#include "tests/sky/SkyFolderText.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Vertex = CPVertexObject::Vertex;

constexpr const char* kCloudEffect = "texture tex0;\ntechnique Clouds { pass P0 { } }\n";

std::vector<Vertex> DrawnVertices(const D3DDrawRecord& record)
{
    std::vector<Vertex> vertices(record.vertices.size() / sizeof(Vertex));
    std::memcpy(vertices.data(), record.vertices.data(), vertices.size() * sizeof(Vertex));
    return vertices;
}

std::vector<WORD> DrawnIndices(const D3DDrawRecord& record)
{
    std::vector<WORD> indices(record.indices.size() / sizeof(WORD));
    std::memcpy(indices.data(), record.indices.data(), indices.size() * sizeof(WORD));
    return indices;
}

void ExpectCorner(const Vertex& vertex, float x, float y, float z, D3DCOLOR colour)
{
    EXPECT_FLOAT_EQ(vertex.x, x);
    EXPECT_FLOAT_EQ(vertex.y, y);
    EXPECT_FLOAT_EQ(vertex.z, z);
    EXPECT_EQ(vertex.diffuse, colour);
}

D3DXMATRIX Identity()
{
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    return identity;
}

// A cloud of two puffs (the nearer one first in the file) in a set at base
// (10, 0, 0), drawn with the identity view: right is x, up is y, forward z.
class VolumeCloudsTest : public ::testing::Test
{
protected:
    // The texture and effect files must exist before CPVolumeClouds is constructed, since it loads
    // them then. That is why the drawer is held by pointer and made here.
    void SetUp() override
    {
        folder.WriteFile("data/textures/cloud.tga", MakeTga(4, 4, 0xFFFFFFFF));
        folder.WriteFile("data/effects/volume_cloud.fx", kCloudEffect);
        CloudFileText cloud;
        cloud.points = {"0 0 0"};
        // The first text is the puff's position and the last its half width and half height, so "1
        // 3" gives a quad 2 wide and 6 high.
        cloud.puffs = {{"0 0 1", "0 0", "0", "0", "2 1"}, {"1 0 5", "0 0", "0", "0", "1 3"}};
        // The third to fifth values are the top colour and the last three the bottom colour; 300
        // does not fit a byte and is drawn as 255.
        cloud.values = {"0", "0", "250", "200", "150", "10", "20", "300"};
        folder.WriteFile("Data/Clouds/cloud.txt", cloud.Text());
        CloudSetText set;
        set.base = "10 0 0";
        set.clouds = {{"cloud.txt"}};
        folder.WriteFile("Data/Clouds/set.txt", set.Text());
        folder.WriteFile("Data/Clouds/empty.txt", CloudSetText().Text());
        clouds = std::make_unique<CPVolumeClouds>();
        cloudSet.Load("set.txt");
    }

    TempFolder folder;
    SkyDrawHost sky;
    std::unique_ptr<CPVolumeClouds> clouds;
    CPCloudSet cloudSet;
};

TEST_F(VolumeCloudsTest, LoadsTheCloudTextureAndEffect)
{
    EXPECT_NE(clouds->GetTexture(), nullptr);
    EXPECT_NE(clouds->GetEffect(), nullptr);
}

TEST_F(VolumeCloudsTest, DrawsEachPuffAsACameraFacingQuadFarToNear)
{
    cloudSet.SetVisible(true, true);
    // A quarter of the fade has run, 1 of 4, so transparency is 255 * 0.75 = 191.25 and the
    // remaining 63.75 is cut to alpha 63.
    cloudSet.Update(1.0f, 4.0f);

    EXPECT_EQ(clouds->DrawSets({&cloudSet}, Identity(), 0.02f), D3D_OK);

    ASSERT_EQ(sky.Draws().size(), 1u);
    const std::vector<Vertex> vertices = DrawnVertices(sky.Draws()[0]);
    ASSERT_EQ(vertices.size(), 8u);
    // Alpha 63 (transparency 191.25); top corners 250 200 150, bottom 10 20 255.
    const D3DCOLOR top = 0x3FFAC896;
    const D3DCOLOR bottom = 0x3F0A14FF;
    // The farther puff leads although it is second in the file, as blending needs. Its centre x is
    // 10 + 1 = 11, so half width 1 gives 10 to 12.
    ExpectCorner(vertices[0], 10.0f, 3.0f, 5.0f, top);
    ExpectCorner(vertices[1], 12.0f, 3.0f, 5.0f, top);
    ExpectCorner(vertices[2], 12.0f, -3.0f, 5.0f, bottom);
    ExpectCorner(vertices[3], 10.0f, -3.0f, 5.0f, bottom);
    ExpectCorner(vertices[4], 8.0f, 1.0f, 1.0f, top);
    ExpectCorner(vertices[6], 12.0f, -1.0f, 1.0f, bottom);
    EXPECT_FLOAT_EQ(vertices[1].u0, 1.0f);
    EXPECT_FLOAT_EQ(vertices[2].v0, 1.0f);
    EXPECT_EQ(DrawnIndices(sky.Draws()[0]),
              (std::vector<WORD>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
}

TEST_F(VolumeCloudsTest, TheQuadsFollowTheCameraAxes)
{
    // Turned a quarter turn about y: right is world -z, up y, forward x.
    D3DXMATRIX view;
    D3DXMatrixRotationY(&view, -3.14159265f / 2.0f);
    // Without a fade the clouds are opaque at once, so no Update is needed.
    cloudSet.SetVisible(true, false);

    clouds->DrawSets({&cloudSet}, view, 0.02f);

    ASSERT_EQ(sky.Draws().size(), 1u);
    const std::vector<Vertex> vertices = DrawnVertices(sky.Draws()[0]);
    ASSERT_EQ(vertices.size(), 8u);
    // A corner is the centre plus or minus right times half width and up times half height. For
    // the centre (11, 0, 5) and right (0, 0, -1), the left corners get z 6 and the right ones z 4.
    // Depth now runs along x, where 11 is still behind 10.
    const float expected[][3] = {{11, 3, 6}, {11, 3, 4},  {11, -3, 4},  {11, -3, 6},
                                 {10, 1, 3}, {10, 1, -1}, {10, -1, -1}, {10, -1, 3}};
    for (std::size_t i = 0; i < vertices.size(); ++i)
    {
        EXPECT_NEAR(vertices[i].x, expected[i][0], 1e-4f) << "corner " << i;
        EXPECT_NEAR(vertices[i].y, expected[i][1], 1e-4f) << "corner " << i;
        EXPECT_NEAR(vertices[i].z, expected[i][2], 1e-4f) << "corner " << i;
    }
    EXPECT_EQ(vertices[0].diffuse, 0xFFFAC896u);
}

TEST_F(VolumeCloudsTest, ClearCloudsAndEmptySetsDrawNothing)
{
    CPCloudSet empty;
    empty.Load("empty.txt");
    cloudSet.SetVisible(false, true);
    // With a fade time of 0 this single step makes the clouds fully clear.
    cloudSet.Update(1.0f, 0.0f);

    // Having nothing to draw counts as success, here and for the empty list below.
    EXPECT_EQ(clouds->DrawSets({&cloudSet, &empty}, Identity(), 0.02f), S_OK);
    EXPECT_EQ(clouds->DrawSets({}, Identity(), 0.02f), S_OK);

    EXPECT_TRUE(sky.Draws().empty());
    // The flag reads false after the pass even though no puff was drawn.
    EXPECT_FALSE(cloudSet.GetCloudPointers()[0]->IsFadeChanged());
}

TEST_F(VolumeCloudsTest, DrawsAtMostTheBoundedNumberOfPuffs)
{
    CloudFileText big;
    big.points = {"0 0 0"};
    big.puffs.resize(CPCloud::kMaxPuffs);
    folder.WriteFile("Data/Clouds/big.txt", big.Text());
    CloudSetText text;
    // Integer division rounds down, so one cloud more is enough to exceed the bound. The assertion
    // below confirms it should either constant change.
    const std::size_t cloudCount = CPVolumeClouds::kMaxPuffs / CPCloud::kMaxPuffs + 1;
    text.clouds.assign(cloudCount, CloudBlock{"big.txt"});
    folder.WriteFile("Data/Clouds/big_set.txt", text.Text());
    CPCloudSet set;
    set.Load("big_set.txt");
    ASSERT_GT(cloudCount * CPCloud::kMaxPuffs, CPVolumeClouds::kMaxPuffs);

    EXPECT_EQ(clouds->DrawSets({&set}, Identity(), 0.02f), D3D_OK);

    ASSERT_EQ(sky.Draws().size(), 1u);
    // Puffs over the bound are left out, not sent in a second draw. One puff takes four vertices
    // and two triangles.
    EXPECT_EQ(DrawnVertices(sky.Draws()[0]).size(), 4 * CPVolumeClouds::kMaxPuffs);
    EXPECT_EQ(sky.Draws()[0].primitiveCount, 2 * CPVolumeClouds::kMaxPuffs);
}

} // namespace
