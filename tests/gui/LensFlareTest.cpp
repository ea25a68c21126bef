/*
 * Checks two layers: CPFlareList, which turns tab-separated text into bounded records, and
 * CPLensFlare, which loads such a list from a file and draws its records as sprites through one
 * screen mesh. The list tests hand text straight to Parse and look for rejected lines in the log.
 * The flare tests write a list into a temporary folder, call Load, set the sun position or the
 * clock and visibility where needed, and then call Submit, after which they read sprite corners,
 * alpha and mesh vertices.
 */
#include "gui/PLensFlare.h"

#include "Render/PMaterialManager.h"
#include "Render/PRenderObject.h"
#include "core/ConfigSettings.h"
#include "core/PLog.h"
#include "tests/support/RenderTestHost.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

// Matches a substring anywhere in the log, so a caller passes just the part of a message that
// tells its case from the others.
bool Reported(const std::string& text)
{
    for (const CPLogReport& report : GetLog().Reports())
    {
        if (report.text.find(text) != std::string::npos)
            return true;
    }
    return false;
}

// Builds one list line of nine fields. The single scale fills both the x and the y field, and
// scale and colour stay text so that they reach the parser exactly as written.
std::string Line(const std::string& texture, int factor, const std::string& scale,
                 const std::string& colour, int w = 64, int h = 64, int u = 0, int v = 0)
{
    return texture + "\t" + std::to_string(factor) + "\t" + scale + "\t" + scale + "\t" + colour +
           "\t" + std::to_string(w) + "\t" + std::to_string(h) + "\t" + std::to_string(u) + "\t" +
           std::to_string(v) + "\n";
}

class LensFlareTest : public testing::Test
{
protected:
    void WriteList(const std::string& text) const
    {
        m_folder.WriteFile("Data/Interface/flares.int", text);
    }

    // The top-left corner of sprite i.
    std::pair<float, float> Corner(const CPLensFlare& flare, std::size_t i) const
    {
        const CPWindow* sprite = flare.GetDrawList()[i].Get();
        return {sprite->GetX(), sprite->GetY()};
    }

    // Members are built in this order and destroyed in reverse, so the folder exists before the
    // render host starts and until after it has ended.
    TempFolder m_folder;
    RenderTestHost m_host{1024, 768};
    // A clock in milliseconds. A flare reads it only once a test has passed it on through
    // SetClock.
    DWORD m_now = 1000;
};

} // namespace

TEST(FlareListTest, ReadsNineTabSeparatedFieldsPerLine)
{
    // Colours may be written signed or unsigned: -16711936 + 4294967296 = 4278255360, which is
    // 0xFF00FF00.
    const std::string text = "flare.tga\t25\t0.5\t2\t-16711936\t64\t32\t128\t256\n"
                             "other.tga\t-10\t1\t1\t4294967295\t8\t8\t0\t0\n";
    CPFlareList list;
    ASSERT_TRUE(list.Parse(text.data(), static_cast<int>(text.size()), "l"));
    ASSERT_EQ(list.GetRecords().size(), 2u);
    const CPFlareRecord& first = list.GetRecords()[0];
    EXPECT_EQ(first.texture, "flare.tga");
    EXPECT_EQ(first.factor, 25);
    EXPECT_FLOAT_EQ(first.sx, 0.5f);
    EXPECT_FLOAT_EQ(first.sy, 2.0f);
    EXPECT_EQ(first.colour, 0xFF00FF00u);
    EXPECT_EQ(first.w, 64);
    EXPECT_EQ(first.h, 32);
    EXPECT_EQ(first.u, 128);
    EXPECT_EQ(first.v, 256);
    EXPECT_EQ(list.GetRecords()[1].colour, 0xFFFFFFFFu) << "the 32 bits of a large number";
}

TEST(FlareListTest, ShortLinesAndColoursBeyond32BitsAreSkippedAndReported)
{
    struct Case
    {
        std::string line;
        const char* report;
    };
    // The first two lines fail on the field count, the second because spaces do not separate
    // fields. The next two lie one step outside the accepted colours, which run from -2147483648
    // to 4294967295.
    const Case cases[] = {
        {"flare.tga\t0\t1\t1\t255\t64\t64\t0\n", "8 of 9 fields"},
        {"flare.tga 0 1 1 255 64 64 0 0\n", "1 of 9 fields"},
        {"flare.tga\t0\t1\t1\t4294967296\t64\t64\t0\t0\n", "colour \"4294967296\""},
        {"flare.tga\t0\t1\t1\t-2147483649\t64\t64\t0\t0\n", "colour \"-2147483649\""},
        {"flare.tga\t0\t1\t1\tred\t64\t64\t0\t0\n", "colour \"red\""},
    };
    for (const Case& c : cases)
    {
        // The good line comes after the bad one, so finding its record shows that parsing went on
        // and that a bad line does not fail the whole list.
        const std::string text = c.line + Line("ok.tga", 50, "1", "7");
        CPFlareList list;
        ASSERT_TRUE(list.Parse(text.data(), static_cast<int>(text.size()), "short"));
        ASSERT_EQ(list.GetRecords().size(), 1u) << c.line;
        EXPECT_EQ(list.GetRecords()[0].texture, "ok.tga");
        EXPECT_TRUE(Reported(c.report)) << c.line;
    }
}

TEST(FlareListTest, ValuesAreBoundedAndLongListsRefused)
{
    // Values out of range are clamped and the line is kept: 99999 drops to the largest factor,
    // 1e30 to the largest scale and -5 rises to 0. A nan scale has no nearest bound and reads as
    // 0.
    const std::string text = "t\t99999\t1e30\tnan\t0\t-5\t999999\t1\t1\n";
    CPFlareList list;
    ASSERT_TRUE(list.Parse(text.data(), static_cast<int>(text.size()), "big"));
    ASSERT_EQ(list.GetRecords().size(), 1u);
    EXPECT_EQ(list.GetRecords()[0].factor, CPFlareList::kMaxFactor);
    EXPECT_FLOAT_EQ(list.GetRecords()[0].sx, CPFlareList::kMaxScale);
    EXPECT_FLOAT_EQ(list.GetRecords()[0].sy, 0.0f);
    EXPECT_EQ(list.GetRecords()[0].w, 0);
    EXPECT_EQ(list.GetRecords()[0].h, CPFlareList::kMaxPixels);

    std::string many;
    // The <= makes one line more than the limit, 257 for a limit of 256.
    for (std::size_t i = 0; i <= CPFlareList::kMaxLines; ++i)
        many += Line("t", 0, "1", "1");
    // The same list object still holds the record parsed above, so the empty result also shows
    // that a refused parse drops earlier records.
    EXPECT_FALSE(list.Parse(many.data(), static_cast<int>(many.size()), "many"));
    EXPECT_TRUE(list.GetRecords().empty());
    EXPECT_TRUE(Reported("more than 256 lines"));
}

// On 1024 x 768 a 64 x 64 list sprite of scale 1 is 153 x 153 pixels, drawn
// with the first line's texture through "lensflare.fx".
TEST_F(LensFlareTest, SpritesAreScaledToTheScreenWithTheFirstTextureAsAtlas)
{
    WriteList(Line("flare.tga", 0, "1", "255") +
              Line("other.tga", 50, "0.5", "255", 64, 64, 128, 64));
    CPLensFlare flare;
    ASSERT_EQ(flare.Load("flares", 198), S_OK);
    ASSERT_EQ(flare.GetFlares().size(), 2u);
    EXPECT_EQ(flare.GetFlares()[0].width, 153);
    EXPECT_EQ(flare.GetFlares()[0].height, 153);
    // Half sizes are whole pixels: 153 / 2 gives 76.
    EXPECT_EQ(flare.GetFlares()[0].halfWidth, 76);
    EXPECT_EQ(flare.GetFlares()[1].width, 76);
    EXPECT_EQ(flare.GetDrawList().size(), 2u);
    // A sprite is named after its position in the list, counted from 0.
    EXPECT_EQ(flare.GetDrawList()[1]->GetName(), "1");
    EXPECT_EQ(flare.GetScreenMesh()->GetMaterial().Get(),
              m_host.Materials().GetMaterial(398, "lensflare.fx", {"flare.tga"}).Get());
    // The texture rectangle is the list's pixels over the 512-pixel atlas.
    const CPWindow::Vertices& quad = flare.GetDrawList()[1]->GetVertices();
    // The second line starts at u 128, v 64 and is 64 pixels each way, so its far corner is at 192
    // and 128.
    EXPECT_NEAR(quad[0].texture0.x, 128.0f / 512.0f, 0.01f);
    EXPECT_NEAR(quad[2].texture0.x, 192.0f / 512.0f, 0.01f);
    EXPECT_NEAR(quad[2].texture0.y, 128.0f / 512.0f, 0.01f);
}

TEST_F(LensFlareTest, AScaleOfZeroGivesAnEmptySprite)
{
    WriteList(Line("flare.tga", 0, "0", "255"));
    CPLensFlare flare;
    ASSERT_EQ(flare.Load("flares", 0), S_OK);
    flare.Submit();
    for (const CPRenderVertex& vertex : flare.GetScreenMesh()->GetVertices())
    {
        // The sprite has no width, so its vertices share one x. Texture coordinates must still be
        // finite, which a division by that width would not give.
        EXPECT_FLOAT_EQ(vertex.position.x, flare.GetDrawList()[0]->GetX());
        EXPECT_TRUE(std::isfinite(vertex.texture0.x) && std::isfinite(vertex.texture0.y));
    }
}

TEST_F(LensFlareTest, AMissingEmptyOrRefusedListGivesAFlareWithoutSprites)
{
    std::string many;
    for (std::size_t i = 0; i <= CPFlareList::kMaxLines; ++i)
        many += Line("t", 0, "1", "1");
    // Three ways to end up without records: no text, only a comment, and one line too many. Submit
    // must still work after each failed Load and leave the mesh without vertices.
    for (const std::string& text : {std::string(), std::string("// nothing\n"), many})
    {
        WriteList(text);
        CPLensFlare flare;
        EXPECT_EQ(flare.Load("flares", 0), E_FAIL);
        EXPECT_TRUE(flare.GetDrawList().empty());
        EXPECT_EQ(flare.GetScreenMesh()->GetMaterial().Get(), nullptr);
        flare.Submit();
        EXPECT_TRUE(flare.GetScreenMesh()->GetVertices().empty());
    }
    CPLensFlare missing;
    EXPECT_EQ(missing.Load("absent", 0), E_FAIL);
    // A name that climbs out of the interface folder fails just like a missing list.
    EXPECT_EQ(missing.Load("..\\..\\etc\\passwd", 0), E_FAIL);
}

// Sprites sit on the line from the sun through the screen centre: factor 0 on
// the sun, 50 on the centre, 100 mirrored.
TEST_F(LensFlareTest, SpritesSitAlongTheSunCentreLineAtTheirFactors)
{
    WriteList(Line("f", 0, "1", "255") + Line("f", 50, "1", "255") + Line("f", 100, "1", "255") +
              Line("f", 25, "1", "255"));
    CPLensFlare flare;
    ASSERT_EQ(flare.Load("flares", 0), S_OK);
    flare.SetScreenPosition(112, 84);
    flare.Submit();
    // Corner gives the top-left, so half the size is added to get the middle. One half width
    // serves every sprite because all four lines have the same size and scale.
    const int half = flare.GetFlares()[0].halfWidth;
    const auto centre = [&](std::size_t i)
    {
        const auto [x, y] = Corner(flare, i);
        return std::pair<float, float>{x + static_cast<float>(half),
                                       y + static_cast<float>(flare.GetFlares()[i].halfHeight)};
    };
    EXPECT_EQ(centre(0), (std::pair<float, float>{112.0f, 84.0f}));
    EXPECT_EQ(centre(1), (std::pair<float, float>{512.0f, 384.0f}));
    EXPECT_EQ(centre(2), (std::pair<float, float>{912.0f, 684.0f}));
    // Factor 25 is halfway from the sun to the centre: 112 + 400 * 25 / 50 = 312 and 84 + 300 * 25
    // / 50 = 234.
    EXPECT_EQ(centre(3), (std::pair<float, float>{312.0f, 234.0f}));
}

// The fade follows the time between submits (kFadeRate, a quarter second to
// full), whatever the absolute clock reads.
TEST_F(LensFlareTest, TheFlareFadesInAndOutByTheTimeSinceTheLastSubmit)
{
    WriteList(Line("f", 0, "1", "16777215"));
    CPLensFlare flare;
    ASSERT_EQ(flare.Load("flares", 0), S_OK);
    // Above the largest signed 32-bit value, so the elapsed time has to be worked out unsigned.
    m_now = 4000000000u;
    flare.SetClock([this] { return m_now; });
    flare.SetVisible(true);
    // The first submit has no earlier one to measure from, so it only sets the starting time.
    flare.Submit();
    EXPECT_FLOAT_EQ(flare.GetAlpha(), 0.0f) << "a huge clock reading is no elapsed time";
    std::vector<float> alphas;
    for (int frame = 0; frame < 20; ++frame)
    {
        m_now += 20;
        flare.Submit();
        alphas.push_back(flare.GetAlpha());
    }
    // Each 20 ms step adds 1020 * 0.02 = 20.4. Eleven steps give 224.4, and the thirteenth would
    // pass 255, where the alpha is held.
    EXPECT_NEAR(alphas[0], 1020.0f * 0.02f, 0.01f);
    EXPECT_LT(alphas[10], 255.0f) << "still fading in after 0.22 s";
    EXPECT_FLOAT_EQ(alphas[19], 255.0f);
    const std::uint32_t colour = flare.GetDrawList()[0]->GetColour();
    EXPECT_EQ(colour, 0xFFFFFFFFu);
    EXPECT_EQ(flare.GetScreenMesh()->GetVertices()[0].diffuse, 0xFFFFFFFFu);

    flare.SetVisible(false);
    m_now += 100;
    flare.Submit();
    // Fading out runs at the same rate: 100 ms takes off 102, leaving 153 in the top byte of the
    // colour.
    EXPECT_NEAR(flare.GetAlpha(), 255.0f - 102.0f, 0.01f);
    EXPECT_EQ(flare.GetDrawList()[0]->GetColour() >> 24, 153u);
    // A whole minute would take off far more than is left, so this checks the lower bound. Only
    // the alpha byte fades; the list's colour stays in the vertex.
    m_now += 60000;
    flare.Submit();
    EXPECT_FLOAT_EQ(flare.GetAlpha(), 0.0f);
    EXPECT_EQ(flare.GetScreenMesh()->GetVertices()[0].diffuse, 0x00FFFFFFu);
}
