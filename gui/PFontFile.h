#pragma once
// The text file of a bitmap font, read whole from "Data\Fonts\" + name (never
// unscrambled) and split into lines without comments and empty lines. Values
// are separated by commas:
//
//   texture file, texture width, texture height, line height
//   byte value, x, y, width, height      (one line per glyph)
//
// A glyph's rectangle is given in texture pixels; its texture coordinates are
// the rectangle divided by the texture size and its advance width is the
// rectangle's width. A later line for the same byte replaces an earlier one;
// bytes without a line keep an empty glyph of width 0.
//
// A file is refused whole (and nothing is kept) when a line is malformed: a
// missing or non-numeric value, a texture size outside 1..kMaxPixels, a line
// height or glyph value outside 0..kMaxPixels, or a byte value outside 0..255.

#include "gui/PFont.h"

#include <array>
#include <string>

class CPFontFile
{
public:
    static constexpr const char* kFolder = "Data\\Fonts\\";
    // Larger files are not read: 256 glyph lines take a few kilobytes.
    static constexpr int kMaxFileBytes = 1 << 16;
    static constexpr float kMaxPixels = 16384.0f;

    // Reads the named file of the font folder; false when it cannot be read,
    // is larger than kMaxFileBytes, is malformed, or when the name climbs out
    // of the folder (a ".." component between slashes or backslashes).
    bool Load(const std::string& name);
    // Reads a font text held in memory; false when it is malformed.
    bool Parse(const char* text, int length);

    const std::string& GetTexture() const { return m_texture; }
    // The glyphs, widths and line height into the font; its material is left.
    void ApplyTo(CPFont& font) const;

private:
    bool ReadHeader(const std::string& line);
    bool ReadGlyph(const std::string& line);
    void Clear();

    std::string m_texture;
    float m_textureWidth = 0.0f;
    float m_textureHeight = 0.0f;
    float m_lineHeight = 0.0f;
    std::array<CPGlyph, CPFont::kGlyphCount> m_glyphs{};
    std::array<float, CPFont::kGlyphCount> m_widths{};
};
