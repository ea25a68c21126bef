#pragma once
// A bitmap font: a material and, for each of the 256 byte values, a glyph
// rectangle in texture coordinates and an advance width in pixels, plus one
// line height in pixels. Bytes without a glyph of their own have an empty
// rectangle and a width of 0.

#include "Render/PMaterial.h"
#include "core/PHeldRef.h"
#include "core/PObject.h"
#include "core/PRefPtr.h"

#include <array>
#include <string>

// A glyph's rectangle in texture coordinates.
struct CPGlyph
{
    float leftU = 0.0f;
    float topV = 0.0f;
    float rightU = 0.0f;
    float bottomV = 0.0f;
};

class CPFont : public CPObject
{
public:
    static constexpr int kGlyphCount = 256;

    CPFont() = default;
    CPFont(const CPFont&) = delete;
    CPFont& operator=(const CPFont&) = delete;

    unsigned int GetInstanceSize() const override;
    // "CPFont".
    std::string GetTypeName() const override;

    CPRefPtrT<CPMaterial> GetMaterial() const { return m_material.Ref(); }
    // Releases the old material and holds the new one.
    void SetMaterial(CPMaterial* material) { m_material = material; }

    const CPGlyph& GetGlyph(unsigned char code) const { return m_glyphs[code]; }
    void SetGlyph(unsigned char code, const CPGlyph& glyph) { m_glyphs[code] = glyph; }
    float GetWidth(unsigned char code) const { return m_widths[code]; }
    void SetWidth(unsigned char code, float width) { m_widths[code] = width; }
    float GetLineHeight() const { return m_lineHeight; }
    void SetLineHeight(float lineHeight) { m_lineHeight = lineHeight; }

private:
    CPHeldRef<CPMaterial> m_material;
    std::array<CPGlyph, kGlyphCount> m_glyphs{};
    std::array<float, kGlyphCount> m_widths{};
    float m_lineHeight = 0.0f;
};
