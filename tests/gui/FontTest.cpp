/*
 * Reads fonts from text and keeps them by name. CPFontFile parses a header line and one line for
 * each glyph, then ApplyTo turns the pixel rectangles into texture coordinates in a CPFont.
 * CPTextManager ties the steps together: LoadFont reads a file, gives the font a material of its
 * texture and stores it under a name. The parsing cases show that a refused file leaves no trace
 * of an earlier one in the CPFontFile. The manager cases show who ends a font, and that a font
 * ended by others is noticed.
 */
#include "Render/PMaterial.h"
#include "Render/PTextureBlock.h"
#include "core/Globals.h"
#include "gui/PFont.h"
#include "gui/PFontFile.h"
#include "gui/PTextManager.h"
#include "tests/support/NewObjectSweep.h"
#include "tests/support/RenderTestHost.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// The header gives the texture, its width and height, and the line height. A glyph line gives the
// byte value, then x, y, width and height in pixels. The first line is a comment that the parser
// passes over, and blanks after the commas are allowed.
constexpr const char* kTwoGlyphs = "// a font\n"
                                   "letters.tga,256,128,16\n"
                                   "65,32,64,10,16\n"
                                   "66, 0, 0, 12.5, 16\n";

bool ParseText(CPFontFile& file, const std::string& text)
{
    return file.Parse(text.data(), static_cast<int>(text.size()));
}

void ReadFont(const std::string& text, CPFont& font)
{
    CPFontFile file;
    EXPECT_TRUE(ParseText(file, text));
    file.ApplyTo(font);
}

} // namespace

TEST(CPFontFile, GlyphRectanglesAreTexturePixelsOverTheTextureSize)
{
    CPFontFile file;
    ASSERT_TRUE(ParseText(file, kTwoGlyphs));
    EXPECT_EQ(file.GetTexture(), "letters.tga");
    CPFont font;
    file.ApplyTo(font);

    // A's rectangle starts at 32,64 and measures 10 x 16, so its right edge is 42 / 256 and its
    // bottom edge 80 / 128. Widths stay in pixels.
    const CPGlyph& a = font.GetGlyph('A');
    EXPECT_FLOAT_EQ(a.leftU, 32.0f / 256.0f);
    EXPECT_FLOAT_EQ(a.topV, 64.0f / 128.0f);
    EXPECT_FLOAT_EQ(a.rightU, 42.0f / 256.0f);
    EXPECT_FLOAT_EQ(a.bottomV, 80.0f / 128.0f);
    EXPECT_FLOAT_EQ(font.GetWidth('A'), 10.0f);
    EXPECT_FLOAT_EQ(font.GetWidth('B'), 12.5f);
    EXPECT_FLOAT_EQ(font.GetGlyph('B').rightU, 12.5f / 256.0f);
    EXPECT_FLOAT_EQ(font.GetLineHeight(), 16.0f);
}

TEST(CPFontFile, BytesWithoutALineKeepAnEmptyGlyph)
{
    CPFont font;
    ReadFont(kTwoGlyphs, font);
    // Takes both ends of the table, a letter next to the ones in the file, and a byte above 127.
    // The cast to unsigned char keeps 200 and 255 from turning into negative indices.
    for (const int value : {0, int{'C'}, 200, 255})
    {
        const auto code = static_cast<unsigned char>(value);
        EXPECT_EQ(font.GetWidth(code), 0.0f) << value;
        EXPECT_EQ(font.GetGlyph(code).rightU, 0.0f) << value;
        EXPECT_EQ(font.GetGlyph(code).bottomV, 0.0f) << value;
    }
}

TEST(CPFontFile, ALaterLineForAByteReplacesTheEarlierOne)
{
    CPFont font;
    // The second line for 255 starts at x 50 of 100, which gives 0.5, and its width of 6 replaces
    // 4.
    ReadFont("t.tga,100,100,8\n255,0,0,4,8\n255,50,0,6,8\n", font);
    EXPECT_FLOAT_EQ(font.GetGlyph(255).leftU, 0.5f);
    EXPECT_FLOAT_EQ(font.GetWidth(255), 6.0f);
}

TEST(CPFontFile, MalformedFilesAreRefusedWhole)
{
    const struct
    {
        const char* text;
        const char* why;
    } cases[] = {
        {"", "no header"},
        {"t.tga,256,256\n", "header without line height"},
        {"t.tga,256,256,16,1\n", "header with a fifth value"},
        {",256,256,16\n", "no texture name"},
        {"t.tga,0,256,16\n", "texture width 0"},
        {"t.tga,256,-1,16\n", "negative texture height"},
        {"t.tga,99999,256,16\n", "texture wider than the bound"},
        {"t.tga,256,256,-2\n", "negative line height"},
        {"t.tga,256,256,1e30\n", "huge line height"},
        {"t.tga,256,256,nan\n", "line height not a number"},
        {"t.tga,256,256,16\n256,0,0,8,16\n", "byte value past 255"},
        {"t.tga,256,256,16\n-1,0,0,8,16\n", "negative byte value"},
        {"t.tga,256,256,16\n6.5,0,0,8,16\n", "fractional byte value"},
        {"t.tga,256,256,16\nA,0,0,8,16\n", "byte value as a letter"},
        {"t.tga,256,256,16\n65,0,0,8\n", "glyph without height"},
        {"t.tga,256,256,16\n65,0,0,8,16,3\n", "glyph with a sixth value"},
        {"t.tga,256,256,16\n65,0,0,inf,16\n", "infinite width"},
        {"t.tga,256,256,16\n65,0,0,8x,16\n", "trailing text after a number"},
        {"t.tga,256,256,16\n65,0,-4,8,16\n", "negative glyph y"},
    };
    // One CPFontFile reads a good text and then the bad one, so whatever is left afterwards would
    // come from the good text. The font gets a width of 3 beforehand, which ApplyTo has to
    // overwrite with the 0 of an emptied file.
    for (const auto& c : cases)
    {
        CPFontFile file;
        ASSERT_TRUE(ParseText(file, kTwoGlyphs));
        EXPECT_FALSE(ParseText(file, c.text)) << c.why;
        EXPECT_EQ(file.GetTexture(), "") << c.why;
        CPFont font;
        font.SetWidth('A', 3.0f);
        file.ApplyTo(font);
        EXPECT_EQ(font.GetWidth('A'), 0.0f) << c.why;
    }
}

TEST(CPFontFile, LoadsFromTheFontFolderAndRefusesNamesThatClimbOut)
{
    TempFolder folder;
    folder.WriteFile("Data/Fonts/menu.fnt", kTwoGlyphs);
    // The file exists one folder up, so a failure to load it comes from the name and not from its
    // absence. Both kinds of slash are tried.
    folder.WriteFile("Data/secret.fnt", kTwoGlyphs);
    // The blanks alone are as long as the limit; the glyph text in front takes the file past it.
    folder.WriteFile("Data/Fonts/big.fnt",
                     std::string(kTwoGlyphs) + std::string(CPFontFile::kMaxFileBytes, ' '));

    CPFontFile file;
    EXPECT_TRUE(file.Load("menu.fnt"));
    EXPECT_EQ(file.GetTexture(), "letters.tga");
    EXPECT_FALSE(file.Load("..\\secret.fnt"));
    EXPECT_FALSE(file.Load("../secret.fnt"));
    EXPECT_FALSE(file.Load("missing.fnt"));
    EXPECT_FALSE(file.Load("big.fnt"));
    // The first load had succeeded; the failed ones after it also clear the texture name.
    EXPECT_EQ(file.GetTexture(), "");
}

TEST(CPFont, DescribesItself)
{
    CPFont font;
    EXPECT_EQ(font.GetTypeName(), "CPFont");
    EXPECT_EQ(font.GetInstanceSize(), sizeof(CPFont));
}

TEST(CPTextManager, LoadFontGivesTheFontAMaterialOfItsTexture)
{
    RenderTestHost host;
    NewObjectSweep sweep;
    // The font file is opened by name, so the folder has to be ready before LoadFont is called.
    TempFolder folder;
    folder.WriteFile("Data/Fonts/menu.fnt", kTwoGlyphs);

    CPTextManager manager;
    ASSERT_TRUE(manager.LoadFont("small", "menu.fnt"));
    const CPFont* font = manager.FindFont("small");
    ASSERT_NE(font, nullptr);
    EXPECT_FLOAT_EQ(font->GetWidth('A'), 10.0f);
    const CPRefPtrT<CPMaterial> material = font->GetMaterial();
    ASSERT_TRUE(material.IsSet());
    EXPECT_EQ(material->GetId(), CPTextManager::kFontMaterialId);
    // The material manager returns the same object for the same id, effect and texture list, so
    // equal pointers prove that LoadFont asked with exactly these.
    EXPECT_EQ(material.Get(), host.Materials()
                                  .GetMaterial(CPTextManager::kFontMaterialId,
                                               CPTextManager::kFontEffect, {"letters.tga"})
                                  .Get());
}

TEST(CPTextManager, ARefusedFileLeavesTheMapAsItWas)
{
    TempFolder folder;
    folder.WriteFile("Data/Fonts/bad.fnt", "t.tga,0,0,0\n");
    CPTextManager manager;
    auto* font = new CPFont;
    manager.AddFont("small", font);

    // The name is already taken by a good font, so a refused file must neither replace nor end it.
    // The second call must not leave an empty entry under "other".
    EXPECT_FALSE(manager.LoadFont("small", "bad.fnt"));
    EXPECT_FALSE(manager.LoadFont("other", "missing.fnt"));
    EXPECT_EQ(manager.FindFont("small"), font);
    EXPECT_EQ(manager.FontCount(), 1u);
}

TEST(CPTextManager, LookingUpAnUnknownNameAddsNothing)
{
    CPTextManager manager;
    // A lookup that inserted a null entry would return the same pointer here; the count tells the
    // two apart.
    EXPECT_EQ(manager.FindFont("nothing"), nullptr);
    EXPECT_EQ(manager.FontCount(), 0u);
}

TEST(CPTextManager, EndsTheFontsItOwns)
{
    // Weak references show when a font has ended without keeping it alive.
    CPWeakRef<CPFont> replaced;
    CPWeakRef<CPFont> kept;
    {
        CPTextManager manager;
        g_TextManager = &manager;
        auto* first = new CPFont;
        replaced = first;
        manager.AddFont("a", first);
        // The manager ends the font it replaces, so it must first see that the new one is the
        // same, or it would keep a pointer to an ended font.
        manager.AddFont("a", first);
        EXPECT_NE(replaced.Get(), nullptr) << "storing the same font again keeps it";
        auto* second = new CPFont;
        kept = second;
        manager.AddFont("a", second);
        EXPECT_EQ(replaced.Get(), nullptr);
        EXPECT_EQ(manager.FindFont("a"), second);
        // A null font makes no entry, and the count stays at 1.
        manager.AddFont("b", nullptr);
        EXPECT_EQ(manager.FontCount(), 1u);
    }
    // The manager's end takes its last font with it and clears the global that pointed to it.
    EXPECT_EQ(kept.Get(), nullptr);
    EXPECT_EQ(g_TextManager, nullptr);
}

TEST(CPTextManager, AFontEndedElsewhereReadsAsNone)
{
    CPTextManager manager;
    auto* font = new CPFont;
    manager.AddFont("a", font);
    // The map entry stays, but its reference now reads as null, so the lookup finds no font and
    // the manager has nothing left to end.
    delete font;
    EXPECT_EQ(manager.FindFont("a"), nullptr);
}
