/*
 * Lays a string out as textured quads in the static mesh of a text object. A pen starts at the
 * given position and walks the bytes; each drawn byte adds four vertices and six indices to local
 * lists, which go to the mesh in one call at the end. The element versions use the same path, with
 * the position and text object taken from the element.
 */
#include "gui/TextQuads.h"

#include "core/PGameObject.h"
#include "gui/PFont.h"
#include "gui/PTextManager.h"

#include <vector>

namespace
{

constexpr unsigned char kNewLine = '^';
constexpr float kGlyphOverlap = 2.0f;
// The interface effects modulate the glyph texture by the vertex colour, so
// text is drawn opaque white like the windows' quads: the glyphs' own colours.
constexpr D3DCOLOR kTextColour = 0xFFFFFFFF;

CPRenderVertex TextVertex(float x, float y, float u, float v)
{
    CPRenderVertex vertex;
    vertex.position = D3DXVECTOR3(x, y, 0.0f);
    vertex.diffuse = kTextColour;
    vertex.texture0 = D3DXVECTOR2(u, v);
    return vertex;
}

void AppendGlyph(const CPFont& font, unsigned char code, float x, float y,
                 std::vector<CPRenderVertex>& vertices, std::vector<CPRenderIndex>& indices)
{
    const CPGlyph& glyph = font.GetGlyph(code);
    const float right = x + font.GetWidth(code);
    const float bottom = y + font.GetLineHeight();
    // Taken before the vertices are added, since the corners count from it: the second glyph gets
    // indices 4, 5, 6, 4, 6, 7.
    const auto first = static_cast<CPRenderIndex>(vertices.size());
    vertices.push_back(TextVertex(x, y, glyph.leftU, glyph.topV));
    vertices.push_back(TextVertex(right, y, glyph.rightU, glyph.topV));
    vertices.push_back(TextVertex(right, bottom, glyph.rightU, glyph.bottomV));
    vertices.push_back(TextVertex(x, bottom, glyph.leftU, glyph.bottomV));
    for (int corner : {0, 1, 2, 0, 2, 3})
        indices.push_back(static_cast<CPRenderIndex>(first + corner));
}

} // namespace

CPRefPtrT<CPRenderObject> BuildTextQuads(const CPTextManager* manager, CPGameObject* textObject,
                                         float x, float y, const std::string& fontName,
                                         const std::string& text)
{
    // The visual kind is checked before the render object is used as a mesh; on either early
    // return no geometry is changed.
    if (textObject == nullptr || textObject->GetVisualKind() != CPGameObject::kStaticMesh)
        return {};
    CPRenderObject* mesh = textObject->GetRenderObject();
    if (mesh == nullptr)
        return {};
    const CPFont* font = manager != nullptr ? manager->FindFont(fontName) : nullptr;
    std::vector<CPRenderVertex> vertices;
    std::vector<CPRenderIndex> indices;
    // Without a font both lists stay empty but still reach SetGeometry below, so old text does not
    // remain; the material is left as it was.
    if (font != nullptr)
    {
        mesh->SetMaterial(font->GetMaterial());
        float penX = x;
        float penY = y;
        for (const char c : text)
        {
            // Plain char may be signed; the cast keeps bytes from 128 up as positive glyph codes.
            const auto code = static_cast<unsigned char>(c);
            if (code == kNewLine)
            {
                penY += font->GetLineHeight();
                penX = x;
                continue;
            }
            // Tested before a glyph is added: 16384 quads use 65536 vertices, so the highest index
            // is 65535. The rest of the text is dropped.
            if (vertices.size() >= 4 * static_cast<std::size_t>(kMaxTextQuads))
                break;
            AppendGlyph(*font, code, penX, penY, vertices, indices);
            // A glyph 10 wide at x = 100 ends at 110, and the next one starts at 108.
            penX += font->GetWidth(code) - kGlyphOverlap;
        }
    }
    mesh->SetGeometry(std::move(vertices), std::move(indices));
    return mesh;
}

CPRefPtrT<CPRenderObject> BuildTextQuads(const CPTextManager* manager, const CPTextElement& element,
                                         const std::string& fontName, const std::string& text)
{
    return BuildTextQuads(manager, element.textObject.Get(), element.x, element.y, fontName, text);
}

void SetElementText(const CPTextManager* manager, CPTextElement& element, const std::string& text)
{
    // The text is stored first, so the element keeps it even when there is no mesh or font to draw
    // with.
    element.text = text;
    BuildTextQuads(manager, element, element.font, element.text);
}
