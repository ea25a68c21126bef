/*
 * Draws loading-screen frames on a recording Direct3D device and checks the clear, the two quads
 * with their states and vertices, and the present. The fixture's Draw empties the records and
 * counts before asking the renderer for a frame, so the results belong to that frame alone. Tests
 * that need images write them into the temporary folder first; the others leave them out or write
 * a broken one, and the frame must still be drawn.
 */
#include "Render/PRender.h"
#include "core/PLog.h"
#include "tests/render/TestImages.h"
#include "tests/support/RenderTestHost.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

// Has to match the vertices the renderer submits, field by field: four floats, a four-byte colour
// and two floats make the 28-byte stride checked below.
struct ScreenVertex
{
    float x, y, z, rhw;
    D3DCOLOR diffuse;
    float u, v;
};

// Copies the recorded bytes into typed vertices; a quad's 112 bytes give 112 / 28 = 4. The
// division drops a trailing partial vertex.
std::vector<ScreenVertex> VerticesOf(const D3DDrawRecord& record)
{
    std::vector<ScreenVertex> vertices(record.vertices.size() / sizeof(ScreenVertex));
    std::memcpy(vertices.data(), record.vertices.data(), vertices.size() * sizeof(ScreenVertex));
    return vertices;
}

class LoadingScreenTest : public ::testing::Test
{
protected:
    void WriteTextures()
    {
        folder.WriteFile("Data/Textures/back2.jpg", MakeJpeg(16, 16, 0x336699));
        folder.WriteFile("Data/Textures/load.tga", MakeTga(8, 4, 0xFFFF0000));
    }

    // The two draws of one loading-screen frame: background, then bar.
    const std::vector<D3DDrawRecord>& Draw(int progress)
    {
        // Without this reset the earlier frame's draws would still lead the list, and draws[0] and
        // draws[1] would not be this frame's background and bar.
        recorder.DropRecords();
        host.Device().ClearCounts();
        host.Render().DrawLoadingScreen(progress);
        return recorder.Draws();
    }

    TempFolder folder;
    RenderTestHost host{800, 600};
    D3DDrawRecorder& recorder = host.RecordDraws();
};

} // namespace

TEST_F(LoadingScreenTest, AFrameClearsDrawsBackgroundAndBarAndPresents)
{
    WriteTextures();
    const std::vector<D3DDrawRecord>& draws = Draw(50);

    ASSERT_EQ(recorder.Clears().size(), 1u);
    const D3DClearRecord& clear = recorder.Clears()[0];
    EXPECT_EQ(clear.flags, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
    EXPECT_EQ(clear.color, 0xFF000000u);
    EXPECT_EQ(clear.z, 1.0f);
    EXPECT_EQ(host.Device().PresentCount(), 1u);
    EXPECT_FALSE(host.Device().InScene());
    ASSERT_EQ(draws.size(), 2u);
    for (const D3DDrawRecord& draw : draws)
    {
        EXPECT_EQ(draw.call, D3DDrawCall::PrimitiveUP);
        EXPECT_EQ(draw.primitiveType, D3DPT_TRIANGLESTRIP);
        EXPECT_EQ(draw.primitiveCount, 2u);
        EXPECT_EQ(draw.vertexStride, 28u);
        EXPECT_EQ(draw.state.fvf, 0x144u);
        EXPECT_NE(draw.state.textures[0], nullptr);
        EXPECT_EQ(draw.state.RenderState(D3DRS_ZWRITEENABLE), 0u);
        EXPECT_EQ(draw.state.RenderState(D3DRS_ZENABLE), 0u);
        EXPECT_EQ(draw.state.RenderState(D3DRS_LIGHTING), 0u);
        EXPECT_EQ(draw.state.RenderState(D3DRS_CULLMODE), D3DCULL_NONE);
        EXPECT_EQ(draw.state.RenderState(D3DRS_ALPHABLENDENABLE), 1u);
        EXPECT_EQ(draw.state.RenderState(D3DRS_FOGENABLE), 0u);
        EXPECT_EQ(draw.state.StageState(0, D3DTSS_COLOROP), D3DTOP_SELECTARG1);
        EXPECT_EQ(draw.state.StageState(0, D3DTSS_ALPHAOP), D3DTOP_SELECTARG1);
    }
    EXPECT_NE(draws[0].state.textures[0], draws[1].state.textures[0]);
    EXPECT_EQ(draws[1].state.StageState(0, D3DTSS_ALPHAARG1), D3DTA_TEXTURE);

    const std::vector<ScreenVertex> background = VerticesOf(draws[0]);
    ASSERT_EQ(background.size(), 4u);
    // The strip starts top right, bottom right, top left. The half-pixel shift lines texels up
    // with pixel centres: 800 - 0.5 = 799.5 and 0 - 0.5 = -0.5.
    EXPECT_FLOAT_EQ(background[0].x, 799.5f);
    EXPECT_FLOAT_EQ(background[1].y, 599.5f);
    EXPECT_FLOAT_EQ(background[1].v, 0.75f);
    EXPECT_FLOAT_EQ(background[2].x, -0.5f);
    EXPECT_FLOAT_EQ(background[2].y, -0.5f);
    EXPECT_EQ(background[3].diffuse, 0u);
    const std::vector<ScreenVertex> bar = VerticesOf(draws[1]);
    ASSERT_EQ(bar.size(), 4u);
    // The bar is measured on a width of 1024 although the host is 800 by 600: 50 * 10.24 = 512.
    // Its u is the progress itself.
    EXPECT_FLOAT_EQ(bar[0].x, 512.0f);
    EXPECT_FLOAT_EQ(bar[0].y, 758.0f);
    EXPECT_FLOAT_EQ(bar[0].u, 50.0f);
    EXPECT_FLOAT_EQ(bar[1].y, 768.0f);
    EXPECT_FLOAT_EQ(bar[1].v, 1.0f);
    EXPECT_EQ(bar[2].diffuse, 0xFFFFFFFFu);
}

TEST_F(LoadingScreenTest, TheBarRunsFromZeroWidthToTenTwentyFourPixels)
{
    WriteTextures();
    const struct
    {
        int progress;
        float right;
    } cases[] = {{0, 0.0f}, {100, 1024.0f}};
    for (const auto& test : cases)
    {
        const std::vector<D3DDrawRecord>& draws = Draw(test.progress);
        ASSERT_EQ(draws.size(), 2u);
        const std::vector<ScreenVertex> bar = VerticesOf(draws[1]);
        EXPECT_FLOAT_EQ(bar[0].x, test.right) << test.progress;
        EXPECT_FLOAT_EQ(bar[1].x, test.right) << test.progress;
        EXPECT_FLOAT_EQ(bar[2].x, 0.0f) << test.progress;
        EXPECT_FLOAT_EQ(bar[0].u, static_cast<float>(test.progress)) << test.progress;
    }
}

TEST_F(LoadingScreenTest, TexturesAreLoadedOnceAndKept)
{
    WriteTextures();
    Draw(10);
    const UINT live = host.Device().LiveResourceCount(D3DPOOL_MANAGED);
    // Copied rather than referenced, because the next Draw empties the recorder's list and would
    // replace the records being compared.
    const std::vector<D3DDrawRecord> first = Draw(20);
    EXPECT_EQ(host.Device().LiveResourceCount(D3DPOOL_MANAGED), live);
    const std::vector<D3DDrawRecord>& second = Draw(30);
    EXPECT_EQ(first[0].state.textures[0], second[0].state.textures[0]);
}

TEST_F(LoadingScreenTest, MissingFilesDrawUntexturedWithoutAReport)
{
    // The log is shared through GetLog, so older reports must go before an empty list proves
    // anything.
    GetLog().ClearReports();
    const std::vector<D3DDrawRecord>& draws = Draw(40);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].state.textures[0], nullptr);
    EXPECT_EQ(draws[1].state.textures[0], nullptr);
    EXPECT_TRUE(GetLog().Reports().empty());
}

TEST_F(LoadingScreenTest, ABrokenFileIsReportedAndDrawnUntextured)
{
    // Only the background is broken, which shows that one failed texture does not cost the bar its
    // own.
    folder.WriteFile("Data/Textures/back2.jpg", "not an image");
    folder.WriteFile("Data/Textures/load.tga", MakeTga(8, 4, 0xFFFF0000));
    GetLog().ClearReports();
    const std::vector<D3DDrawRecord>& draws = Draw(40);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].state.textures[0], nullptr);
    EXPECT_NE(draws[1].state.textures[0], nullptr);
    ASSERT_EQ(GetLog().Reports().size(), 1u);
    // Finding the prefix at position 0 means the text starts with it; the line number that follows
    // is left open, so edits to the renderer do not break the test.
    EXPECT_EQ(GetLog().Reports()[0].text.rfind("DXError if Render\\PRender on line ", 0), 0u);
}
