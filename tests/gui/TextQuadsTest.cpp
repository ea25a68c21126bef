/*
 * Checks BuildTextQuads, which turns a string into textured quads, four vertices and six indices
 * each, in the static mesh of a game object. The fixture registers a small font with known glyphs
 * and attaches a mesh to a text object. Tests then build text through it and compare positions,
 * texture coordinates and indices, or check what is left in the mesh when the font, the object or
 * the manager cannot be used.
 */
#include "gui/TextQuads.h"
#include "Render/PMaterial.h"
#include "Render/PRenderObject.h"
#include "core/PGameObject.h"
#include "gui/PFont.h"
#include "gui/PFontFile.h"
#include "gui/PTextManager.h"
#include "tests/support/NewObjectSweep.h"
#include "tests/support/RenderTestHost.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace
{

constexpr float kLineHeight = 16.0f;

// "A" is 10 pixels wide, "B" 12; every other byte has no glyph.
CPFont* LetterFont()
{
    // A glyph holds left, top, right and bottom in texture coordinates; its width in pixels is set
    // apart from them.
    auto* font = new CPFont;
    font->SetGlyph('A', CPGlyph{0.0f, 0.0f, 0.25f, 0.5f});
    font->SetWidth('A', 10.0f);
    font->SetGlyph('B', CPGlyph{0.25f, 0.5f, 0.5f, 1.0f});
    font->SetWidth('B', 12.0f);
    font->SetLineHeight(kLineHeight);
    return font;
}

// A text object as interface screens make it: a game object "text" whose
// static mesh is its visual.
class TextQuadsTest : public ::testing::Test
{
protected:
    // The members declared before the two pointers are complete when this body runs, so the
    // manager can take the font at once.
    TextQuadsTest()
    {
        m_manager.AddFont("small", LetterFont());
        m_text = new CPGameObject("text");
        m_mesh = new CPRenderObject(m_text);
        m_text->SetVisual(m_mesh, CPGameObject::kStaticMesh);
    }

    // Returns a plain pointer for comparing with m_mesh or null; it gives the caller no hold on
    // the mesh.
    CPRenderObject* Build(float x, float y, const std::string& text,
                          const std::string& font = "small")
    {
        return BuildTextQuads(&m_manager, m_text, x, y, font, text).Get();
    }

    // Declared ahead of the manager, the host and the sweep are built before it and destroyed
    // after it.
    RenderTestHost m_host;
    NewObjectSweep m_sweep;
    CPTextManager m_manager;
    CPGameObject* m_text;
    CPRenderObject* m_mesh;
};

struct Corner
{
    float x, y, u, v;
};

// Corners run top-left, top-right, bottom-right, bottom-left, the order in which the quad's
// vertices are stored.
void ExpectQuad(const std::vector<CPRenderVertex>& vertices, std::size_t quad,
                const Corner (&corners)[4])
{
    // Stops this helper before it reads past the end; the calling test goes on after the failure.
    ASSERT_GE(vertices.size(), 4 * quad + 4);
    for (std::size_t i = 0; i < 4; ++i)
    {
        const CPRenderVertex& vertex = vertices[4 * quad + i];
        EXPECT_FLOAT_EQ(vertex.position.x, corners[i].x) << "quad " << quad << " corner " << i;
        EXPECT_FLOAT_EQ(vertex.position.y, corners[i].y) << "quad " << quad << " corner " << i;
        EXPECT_EQ(vertex.position.z, 0.0f);
        EXPECT_FLOAT_EQ(vertex.texture0.x, corners[i].u) << "quad " << quad << " corner " << i;
        EXPECT_FLOAT_EQ(vertex.texture0.y, corners[i].v) << "quad " << quad << " corner " << i;
    }
}

} // namespace

TEST_F(TextQuadsTest, GlyphsFollowOneAnotherOverlappingByTwoPixels)
{
    ASSERT_EQ(Build(100.5f, 50.5f, "AB"), m_mesh);

    const std::vector<CPRenderVertex>& vertices = m_mesh->GetVertices();
    ASSERT_EQ(vertices.size(), 8u);
    ExpectQuad(vertices, 0,
               {{100.5f, 50.5f, 0.0f, 0.0f},
                {110.5f, 50.5f, 0.25f, 0.0f},
                {110.5f, 66.5f, 0.25f, 0.5f},
                {100.5f, 66.5f, 0.0f, 0.5f}});
    // "A" ends at 110.5, but the pen moves only 10 - 2 = 8 pixels, so "B" starts at 108.5.
    ExpectQuad(vertices, 1,
               {{108.5f, 50.5f, 0.25f, 0.5f},
                {120.5f, 50.5f, 0.5f, 0.5f},
                {120.5f, 66.5f, 0.5f, 1.0f},
                {108.5f, 66.5f, 0.25f, 1.0f}});
    EXPECT_EQ(m_mesh->GetIndices(),
              (std::vector<CPRenderIndex>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    // World vertices must be refreshed by the build as well. Vertex 5 is the top-right corner of
    // "B".
    ASSERT_EQ(m_mesh->GetWorldVertices().size(), vertices.size());
    EXPECT_FLOAT_EQ(m_mesh->GetWorldVertices()[5].position.x, 120.5f);
}

TEST_F(TextQuadsTest, ACaretStartsANewLineAtTheStartX)
{
    Build(20.0f, 30.0f, "A^B");

    // The caret makes no quad of its own: three characters give eight vertices. The next line is
    // one line height lower, 30 + 16 = 46.
    ASSERT_EQ(m_mesh->GetVertices().size(), 8u);
    ExpectQuad(m_mesh->GetVertices(), 1,
               {{20.0f, 46.0f, 0.25f, 0.5f},
                {32.0f, 46.0f, 0.5f, 0.5f},
                {32.0f, 62.0f, 0.5f, 1.0f},
                {20.0f, 62.0f, 0.25f, 1.0f}});
    EXPECT_EQ(m_mesh->GetIndices().size(), 12u);
}

TEST_F(TextQuadsTest, ABytesWithoutAGlyphDrawsAnEmptyQuadAndStepsBackTwoPixels)
{
    Build(0.0f, 0.0f,
          "A\xE9Z"
          "B");

    const std::vector<CPRenderVertex>& vertices = m_mesh->GetVertices();
    ASSERT_EQ(vertices.size(), 16u);
    // A missing glyph has width 0, so its quad collapses to a vertical line and the pen moves by 0
    // - 2. Starts are therefore 0, 8, 6 and 4.
    ExpectQuad(vertices, 1,
               {{8.0f, 0.0f, 0.0f, 0.0f},
                {8.0f, 0.0f, 0.0f, 0.0f},
                {8.0f, 16.0f, 0.0f, 0.0f},
                {8.0f, 16.0f, 0.0f, 0.0f}});
    EXPECT_FLOAT_EQ(vertices[8].position.x, 6.0f);
    EXPECT_FLOAT_EQ(vertices[12].position.x, 4.0f);
    // Empty quads still take their place in both buffers, so the fourth quad's indices begin at 6
    // * 3 and point to vertex 4 * 3.
    EXPECT_EQ(m_mesh->GetIndices()[18], 12);
}

TEST_F(TextQuadsTest, TheMeshTakesTheFontsMaterial)
{
    const CPRefPtrT<CPMaterial> material =
        m_host.Materials().GetMaterial(CPTextManager::kFontMaterialId, "interface.fx", {"f.tga"});
    CPFont* font = LetterFont();
    font->SetMaterial(material.Get());
    m_manager.AddFont("lit", font);

    Build(0.0f, 0.0f, "A", "lit");
    EXPECT_EQ(m_mesh->GetMaterial().Get(), material.Get());
}

TEST_F(TextQuadsTest, QuadsStopWhereSixteenBitIndicesEnd)
{
    // The last index, 65535, means 65536 vertices or 16384 quads. One more quad would need indices
    // that 16 bits cannot hold, so the 100 extra letters are dropped.
    Build(0.0f, 0.0f, std::string(kMaxTextQuads + 100, 'A'));

    ASSERT_EQ(m_mesh->GetVertices().size(), 4u * kMaxTextQuads);
    ASSERT_EQ(m_mesh->GetIndices().size(), 6u * kMaxTextQuads);
    EXPECT_EQ(m_mesh->GetIndices().back(), 65535);
    // The last vertex is a bottom-left corner, so its x is where the last quad starts, after one
    // step of 8 pixels for each quad before it.
    EXPECT_FLOAT_EQ(m_mesh->GetVertices().back().position.x, 8.0f * (kMaxTextQuads - 1));
}

TEST_F(TextQuadsTest, LineBreaksAloneDrawNothing)
{
    Build(0.0f, 0.0f, std::string(100000, '^'));
    EXPECT_TRUE(m_mesh->GetVertices().empty());
    EXPECT_TRUE(m_mesh->GetIndices().empty());
}

TEST_F(TextQuadsTest, AnUnknownFontEmptiesTheMeshAndAddsNoFont)
{
    // Fills the mesh first, so that the checks below show old text being removed.
    Build(0.0f, 0.0f, "AB");
    ASSERT_FALSE(m_mesh->GetWorldVertices().empty());

    EXPECT_EQ(Build(0.0f, 0.0f, "AB", "nothing"), m_mesh);
    EXPECT_TRUE(m_mesh->GetVertices().empty());
    EXPECT_TRUE(m_mesh->GetWorldVertices().empty());
    EXPECT_TRUE(m_mesh->GetIndices().empty());
    // Only the fixture's "small" is there: looking up an unknown name must not create an entry.
    EXPECT_EQ(m_manager.FontCount(), 1u);
}

TEST_F(TextQuadsTest, AnObjectWithoutAStaticMeshVisualGetsNothing)
{
    Build(0.0f, 0.0f, "A");
    m_text->SetVisual(m_mesh, CPGameObject::kSprite);
    // Without a static mesh visual nothing is touched, so the four vertices of the earlier "A"
    // remain.
    EXPECT_EQ(Build(0.0f, 0.0f, "AB"), nullptr);
    EXPECT_EQ(m_mesh->GetVertices().size(), 4u);

    EXPECT_EQ(BuildTextQuads(&m_manager, nullptr, 0.0f, 0.0f, "small", "A").Get(), nullptr);
    // The static mesh has to be back before the next call, or it would return null for the visual
    // and not show what a null manager does: the mesh is returned, but emptied.
    m_text->SetVisual(m_mesh, CPGameObject::kStaticMesh);
    EXPECT_EQ(BuildTextQuads(nullptr, m_text, 0.0f, 0.0f, "small", "A").Get(), m_mesh);
    EXPECT_TRUE(m_mesh->GetVertices().empty());
}

// A font file may give glyphs to the Windows-1251 letters above 127, and
// typed Cyrillic text is drawn with them.
TEST_F(TextQuadsTest, CyrillicLettersOfAFontFileAreDrawnWithTheirGlyphs)
{
    // Glyph lines give the byte value and then a rectangle in pixels as x, y, width and height.
    // 192 is 0xC0 and 223 is 0xDF; as signed chars these would be negative, so the lookup must
    // treat text bytes as unsigned.
    const std::string file = "cyr.tga,256,256,16\n"
                             "192,0,0,32,16\n"
                             "223,64,128,16,16\n";
    CPFontFile fontFile;
    ASSERT_TRUE(fontFile.Parse(file.data(), static_cast<int>(file.size())));
    auto* font = new CPFont;
    fontFile.ApplyTo(*font);
    m_manager.AddFont("cyr", font);

    Build(0.0f, 0.0f, "\xC0\xDF", "cyr");
    ASSERT_EQ(m_mesh->GetVertices().size(), 8u);
    ExpectQuad(m_mesh->GetVertices(), 0,
               {{0.0f, 0.0f, 0.0f, 0.0f},
                {32.0f, 0.0f, 0.125f, 0.0f},
                {32.0f, 16.0f, 0.125f, 0.0625f},
                {0.0f, 16.0f, 0.0f, 0.0625f}});
    // Starts at 32 - 2 = 30. Its u runs from 64 / 256 to 80 / 256 and its v from 128 / 256 to 144
    // / 256.
    ExpectQuad(m_mesh->GetVertices(), 1,
               {{30.0f, 0.0f, 0.25f, 0.5f},
                {46.0f, 0.0f, 0.3125f, 0.5f},
                {46.0f, 16.0f, 0.3125f, 0.5625f},
                {30.0f, 16.0f, 0.25f, 0.5625f}});
}
