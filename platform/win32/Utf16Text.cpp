/*
 * Walks the UTF-16 units once, joins surrogate pairs into code points and writes each point as one
 * to four UTF-8 bytes. A surrogate without its partner is replaced or ends the conversion, as the
 * caller chooses.
 */
#include "platform/win32/Utf16Text.h"

namespace
{

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

void AppendUtf8(std::string& out, char32_t point)
{
    if (point < 0x80)
    {
        out += static_cast<char>(point);
        return;
    }
    if (point < 0x800)
    {
        out += static_cast<char>(0xC0 | (point >> 6));
    }
    else if (point < 0x10000)
    {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    }
    // The last six bits are shared by all the longer forms. U+20AC passes through the three-byte
    // branch and gives E2 82 AC.
    out += static_cast<char>(0x80 | (point & 0x3F));
}

} // namespace

std::optional<std::string> Utf16ToUtf8(std::u16string_view text, UnpairedSurrogate unpaired)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        char32_t point = text[i];
        if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
        {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
            // extra step skips the low half.
            point = 0x10000 + ((point - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        else if (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i]))
        {
            if (unpaired == UnpairedSurrogate::Refuse)
                return std::nullopt;
            point = kReplacement;
        }
        AppendUtf8(out, point);
    }
    return out;
}
