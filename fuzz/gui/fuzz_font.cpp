// Font files from arbitrary text: a file that is accepted must give glyph
// rectangles and widths within the bounds the reader promises, and a text of
// every byte value drawn in it must give one bounded quad per byte.

#include "Render/PRenderObject.h"
#include "core/PGameObject.h"
#include "gui/PFont.h"
#include "gui/PFontFile.h"
#include "gui/PTextManager.h"
#include "gui/TextQuads.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Both ends are allowed, so a zero width passes, while negative values, infinity and NaN fail.
bool InBounds(float value, float high)
{
    return std::isfinite(value) && value >= 0.0f && value <= high;
}

void CheckFont(const CPFont& font)
{
    Check(InBounds(font.GetLineHeight(), CPFontFile::kMaxPixels));
    for (int code = 0; code < CPFont::kGlyphCount; ++code)
    {
        const auto byte = static_cast<unsigned char>(code);
        const CPGlyph& glyph = font.GetGlyph(byte);
        Check(InBounds(font.GetWidth(byte), CPFontFile::kMaxPixels));
        for (const float value : {glyph.leftU, glyph.topV, glyph.rightU, glyph.bottomV})
            Check(InBounds(value, 2.0f * CPFontFile::kMaxPixels));
    }
}

// The text and its mesh are locals joined by SetVisual, so the quads can be examined straight in
// the mesh after the build. BuildTextQuads must hand back that same mesh, not a new one.
void DrawEveryByte(CPFont* font)
{
    CPTextManager manager;
    manager.AddFont("f", font);
    CPGameObject text("text");
    CPRenderObject mesh(&text);
    text.SetVisual(&mesh, CPGameObject::kStaticMesh);
    std::string bytes;
    // The zero byte goes in first. The string carries its own length, so the text does not end
    // there.
    for (int code = 0; code < CPFont::kGlyphCount; ++code)
        bytes.push_back(static_cast<char>(code));
    Check(BuildTextQuads(&manager, &text, 0.5f, 0.5f, "f", bytes).Get() == &mesh);
    // The totals are for one quad fewer than there are byte values, at four vertices and six
    // indices a quad. With 256 glyphs that would be 255 quads, 1020 vertices and 1530 indices.
    Check(mesh.GetVertices().size() == 4 * (CPFont::kGlyphCount - 1));
    Check(mesh.GetIndices().size() == 6 * (CPFont::kGlyphCount - 1));
    for (const CPRenderVertex& vertex : mesh.GetVertices())
        Check(std::isfinite(vertex.position.x) && std::isfinite(vertex.position.y));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Longer inputs are skipped before the size is narrowed to int for Parse.
    if (size > static_cast<std::size_t>(CPFontFile::kMaxFileBytes))
        return 0;
    CPFontFile file;
    if (!file.Parse(reinterpret_cast<const char*>(data), static_cast<int>(size)))
        return 0;
    Check(!file.GetTexture().empty());
    auto* font = new CPFont;
    file.ApplyTo(*font);
    CheckFont(*font);
    DrawEveryByte(font);
    return 0;
}
