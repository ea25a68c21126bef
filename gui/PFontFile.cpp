/*
 * Reads a bitmap font's text into this object and copies it into a CPFont on request. Load checks
 * the name and the size and passes the bytes to Parse, which takes one header line and then glyph
 * lines up to the first bad one. The header must come first because glyph rectangles are divided
 * by its texture size. After a failure the object is empty, and ApplyTo would write blank glyphs.
 */
#include "gui/PFontFile.h"

#include "Render/SceneText.h"
#include "core/GameFolderPath.h"
#include "core/PDataFile.h"
#include "core/PTextReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <vector>

namespace
{

// The whole field as a number within [low, high], else false.
bool ReadNumber(const std::string& field, float low, float high, float& value)
{
    const char* begin = field.c_str();
    const char* end = begin + field.size();
    double number = 0.0;
    const auto [next, error] = std::from_chars(begin, end, number);
    // The number has to end where the field ends, so "12px" fails instead of reading as 12.
    if (field.empty() || error != std::errc() || next != end || !std::isfinite(number) ||
        number < low || number > high)
        return false;
    value = static_cast<float>(number);
    return true;
}

} // namespace

bool CPFontFile::Load(const std::string& name)
{
    Clear();
    if (!IsGameFolderPath(name))
        return false;
    CPDataFile file(kFolder + name);
    if (file.Load() < 0 || file.GetLength() > kMaxFileBytes)
        return false;
    return Parse(file.GetData(), file.GetLength());
}

bool CPFontFile::Parse(const char* text, int length)
{
    Clear();
    CPTextReader reader(text, length);
    std::string line;
    // A text without lines fails for want of a header; a header without glyph lines is accepted.
    bool ok = reader.ReadLine(line) && ReadHeader(line);
    while (ok && reader.ReadLine(line))
        ok = ReadGlyph(line);
    if (!ok)
        Clear();
    return ok;
}

void CPFontFile::ApplyTo(CPFont& font) const
{
    for (int code = 0; code < CPFont::kGlyphCount; ++code)
    {
        const auto byte = static_cast<unsigned char>(code);
        font.SetGlyph(byte, m_glyphs[byte]);
        font.SetWidth(byte, m_widths[byte]);
    }
    font.SetLineHeight(m_lineHeight);
}

bool CPFontFile::ReadHeader(const std::string& line)
{
    const std::vector<std::string> fields = SplitSceneFields(line, ",");
    m_texture = SceneField(fields, 0);
    return fields.size() == 4 && !m_texture.empty() &&
           ReadNumber(fields[1], 1.0f, kMaxPixels, m_textureWidth) &&
           ReadNumber(fields[2], 1.0f, kMaxPixels, m_textureHeight) &&
           ReadNumber(fields[3], 0.0f, kMaxPixels, m_lineHeight);
}

bool CPFontFile::ReadGlyph(const std::string& line)
{
    const std::vector<std::string> fields = SplitSceneFields(line, ",");
    float values[5] = {};
    // The floor test refuses a fraction such as 65.5, and the range test keeps the cast to a byte
    // exact.
    if (fields.size() != 5 || !ReadNumber(fields[0], 0.0f, CPFont::kGlyphCount - 1, values[0]) ||
        values[0] != std::floor(values[0]))
        return false;
    for (std::size_t i = 1; i < 5; ++i)
    {
        if (!ReadNumber(fields[i], 0.0f, kMaxPixels, values[i]))
            return false;
    }
    const auto code = static_cast<unsigned char>(values[0]);
    const float x = values[1], y = values[2], width = values[3], height = values[4];
    // With a 256 x 128 texture, "65,32,64,16,32" gives u 0.125 to 0.1875, v 0.5 to 0.75 and a
    // width of 16.
    m_glyphs[code] = CPGlyph{x / m_textureWidth, y / m_textureHeight, (x + width) / m_textureWidth,
                             (y + height) / m_textureHeight};
    m_widths[code] = width;
    return true;
}

void CPFontFile::Clear()
{
    m_texture.clear();
    m_textureWidth = m_textureHeight = m_lineHeight = 0.0f;
    m_glyphs.fill(CPGlyph{});
    m_widths.fill(0.0f);
}
