/*
 * Types keys into a CPEditBox and checks both the text it keeps and the quads it draws. The box
 * draws through its text element: it looks up the element's font by name in g_TextManager and
 * fills the mesh of the element's game object with one quad for each character and one for the
 * cursor mark. The fixture sets up that whole chain before a box is made, because the constructor
 * already draws. DrawnQuads then tells the length of the drawn text plus one, or 0 when nothing
 * was drawn.
 */
#include "gui/PEditBox.h"

#include "Render/PRenderObject.h"
#include "core/Globals.h"
#include "core/PGameObject.h"
#include "gui/PFont.h"
#include "gui/PTextManager.h"
#include "tests/support/NewObjectSweep.h"
#include "tests/support/RenderTestHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

constexpr float kGlyphWidth = 10.0f;
constexpr float kLineHeight = 16.0f;

// Every byte is 10 pixels wide, so each drawn character is one quad whose
// left edge tells its place.
CPFont* EvenFont()
{
    // The caller gets a font without an owner and hands it to AddFont, whose manager ends it.
    auto* font = new CPFont;
    for (int code = 0; code < CPFont::kGlyphCount; ++code)
        font->SetWidth(static_cast<unsigned char>(code), kGlyphWidth);
    font->SetLineHeight(kLineHeight);
    return font;
}

// A text element as screens make them: a game object "text" with a static
// mesh, at (100.5, 40.5) in the font "even"; g_TextManager knows the font.
class EditBoxTest : public testing::Test
{
protected:
    // Remembers the global as it was, so that the destructor can put it back. The destructor's
    // body runs before m_manager is destroyed, so the global no longer points to that manager when
    // it ends.
    EditBoxTest() : m_previousManager(g_TextManager)
    {
        m_manager.AddFont("even", EvenFont());
        g_TextManager = &m_manager;
        auto* text = new CPGameObject("text");
        m_mesh = new CPRenderObject(text);
        text->SetVisual(m_mesh, CPGameObject::kStaticMesh);
        m_element.textObject = text;
        m_element.font = "even";
        m_element.x = 100.5f;
        m_element.y = 40.5f;
    }
    ~EditBoxTest() override { g_TextManager = m_previousManager; }

    // The quads drawn into the text object.
    std::size_t DrawnQuads() const { return m_mesh->GetVertices().size() / 4; }

    RenderTestHost m_host;
    NewObjectSweep m_sweep;
    CPTextManager m_manager;
    CPTextManager* m_previousManager;
    CPRenderObject* m_mesh = nullptr;
    CPTextElement m_element;
};

TEST_F(EditBoxTest, DescribesItselfAndCopiesItsElement)
{
    CPEditBox box(m_element, 8);
    EXPECT_EQ(box.GetTypeName(), "CPEditBox");
    EXPECT_EQ(box.GetInstanceSize(), sizeof(CPEditBox));
    EXPECT_EQ(box.GetMaxLength(), 8);
    EXPECT_EQ(box.GetElement().font, "even");
    EXPECT_EQ(box.GetElement().textObject.Get(), m_element.textObject.Get());
    // Changing the fixture's element after the box is built tells a copy from a reference: the box
    // must keep 100.5.
    m_element.x = 0.0f;
    EXPECT_EQ(box.GetElement().x, 100.5f);
}

TEST_F(EditBoxTest, AnEmptyBoxDrawsItsCursorMarkAtTheElementsPosition)
{
    CPEditBox box(m_element, 8);
    EXPECT_EQ(box.GetText(), "");
    ASSERT_EQ(DrawnQuads(), 1u);
    EXPECT_EQ(m_mesh->GetVertices()[0].position.x, 100.5f);
    EXPECT_EQ(m_mesh->GetVertices()[0].position.y, 40.5f);
    EXPECT_EQ(m_mesh->GetIndices(), (std::vector<CPRenderIndex>{0, 1, 2, 0, 2, 3}));
}

TEST_F(EditBoxTest, TheInitialTextIsDrawnWithTheMarkAndCutToTheMaximum)
{
    CPEditBox box(m_element, 8, "AB");
    EXPECT_EQ(box.GetText(), "AB");
    ASSERT_EQ(DrawnQuads(), 3u);
    // Glyphs advance by their width less 2: the mark starts 16 pixels on.
    EXPECT_EQ(m_mesh->GetVertices()[8].position.x, 116.5f);

    // Both boxes draw into the same text object. The second drawing replaces the first, so the
    // mesh holds PLA and the mark, 4 quads, not 3 + 4.
    CPEditBox longBox(m_element, 3, "PLAYER");
    EXPECT_EQ(longBox.GetText(), "PLA");
    EXPECT_EQ(DrawnQuads(), 4u);
}

TEST_F(EditBoxTest, SetTextKeepsTheFirstCharactersUpToTheMaximum)
{
    CPEditBox box(m_element, 4);
    box.SetText("abcdefgh");
    EXPECT_EQ(box.GetText(), "abcd");
    EXPECT_EQ(DrawnQuads(), 5u);
    box.SetText("");
    EXPECT_EQ(box.GetText(), "");
    EXPECT_EQ(DrawnQuads(), 1u);
}

TEST_F(EditBoxTest, ANegativeMaximumHoldsNoText)
{
    // The limit is raised to 0, so the initial text is cut to nothing and a letter is refused as
    // in a full box.
    CPEditBox box(m_element, -5, "ABC");
    EXPECT_EQ(box.GetMaxLength(), 0);
    EXPECT_EQ(box.GetText(), "");
    EXPECT_FALSE(box.ProcessKey('a'));
    EXPECT_EQ(box.GetText(), "");
}

// One key typed into a box that already holds `before`. `redrawn` stands for two things that must
// agree: the return value of ProcessKey and whether the mesh was filled again.
struct KeyCase
{
    const char* before;
    int maxLength;
    int code;
    const char* after;
    bool redrawn;
};

// The rows with codes above 0xFF act as their low byte: 0x161 is 0x61, an 'a', and adds "A"; 0x308
// is 8 and deletes. A backspace on an empty text still counts as handled and draws the mark. A
// full box refuses letters and spaces but still takes the backspace. The Windows-1251 rows go to
// capitals too, as 0xE9 to 0xC9, while 0xA8 and 0xB8 add nothing.
constexpr KeyCase kKeyCases[] = {
    {"", 8, 'a', "A", true},
    {"", 8, 'Z', "Z", true},
    {"AB", 8, '7', "AB7", true},
    {"AB", 8, 0x161, "ABA", true},
    {"AB", 8, ' ', "AB ", true},
    {"AB", 8, 0x120, "AB ", true},
    {"AB", 8, 8, "A", true},
    {"AB", 8, 0x308, "A", true},
    {"", 8, 8, "", true},
    {"ABCD", 4, 'e', "ABCD", false},
    {"ABCD", 4, ' ', "ABCD", false},
    {"ABCD", 4, 8, "ABC", true},
    {"AB", 8, 0xA8, "AB", false},
    {"AB", 8, 0xB8, "AB", false},
    {"AB", 8, 0x1A8, "AB", false},
    {"AB", 8, '-', "AB", false},
    {"AB", 8, 13, "AB", false},
    {"AB", 8, 0, "AB", false},
    // The Cyrillic letters of Windows-1251, upper-cased by the code page.
    {"AB", 8, 0xE9, "AB\xC9", true},
    {"", 8, 0xC0, "\xC0", true},
    {"", 8, 0xFF, "\xDF", true},
    {"", 8, 0x1E0, "\xC0", true},
    {"", 8, 0xB3, "\xB2", true},
    {"", 8, 0x9A, "\x8A", true},
    {"", 8, 0xB9, "", false},
};

class EditBoxKeyCases : public EditBoxTest, public testing::WithParamInterface<KeyCase>
{
};

TEST_P(EditBoxKeyCases, EditsTheTextAndDrawsItWithTheMark)
{
    const KeyCase& c = GetParam();
    CPEditBox box(m_element, c.maxLength, c.before);
    // Checks that `before` fitted within the maximum, since otherwise the key would start from
    // another text than the row says.
    ASSERT_EQ(box.GetText(), c.before);
    // Wipe the drawn quads to see whether the key draws again.
    m_mesh->SetGeometry({}, {});

    EXPECT_EQ(box.ProcessKey(c.code), c.redrawn);
    EXPECT_EQ(box.GetText(), c.after);
    // With "AB7" as the result, 3 + 1 quads are expected. An ignored key must leave the wiped mesh
    // at 0.
    const std::size_t expectedQuads = c.redrawn ? std::string(c.after).size() + 1 : 0;
    EXPECT_EQ(DrawnQuads(), expectedQuads);
}

// The cases are named by index because the texts in the rows can be empty or hold bytes that a
// test name does not allow.
INSTANTIATE_TEST_SUITE_P(Keys, EditBoxKeyCases, testing::ValuesIn(kKeyCases),
                         [](const testing::TestParamInfo<KeyCase>& info)
                         { return "Case" + std::to_string(info.index); });

TEST_F(EditBoxTest, TypingStopsAtTheMaximumLength)
{
    CPEditBox box(m_element, 5);
    // The fifth letter fills the box, so the space and "one" are refused, and the drawing stays at
    // 5 letters and the mark.
    for (const char c : std::string("racer one"))
        box.ProcessKey(c);
    EXPECT_EQ(box.GetText(), "RACER");
    EXPECT_EQ(DrawnQuads(), 6u);
}

TEST_F(EditBoxTest, WithoutAFontTheBoxStillEditsAndDrawsNothing)
{
    m_element.font = "missing";
    CPEditBox box(m_element, 8);
    // The key counts as handled because the text changed, even though no font was found to draw it
    // with.
    EXPECT_TRUE(box.ProcessKey('q'));
    EXPECT_EQ(box.GetText(), "Q");
    EXPECT_EQ(DrawnQuads(), 0u);
}

TEST_F(EditBoxTest, ATextObjectThatEndedIsNotDrawnInto)
{
    CPEditBox box(m_element, 8);
    // Ends the object behind the box's back. The box must notice this through its reference and
    // skip the drawing, but keep editing.
    delete m_element.textObject.Get();
    EXPECT_TRUE(box.ProcessKey('q'));
    EXPECT_EQ(box.GetText(), "Q");
}

} // namespace
