/*
 * Turns tab-separated text into flare records in two passes. Parse first collects the lines and
 * gives up on the whole list if there are too many; only then does it hand them to ReadLine one at
 * a time. ReadLine checks the field count and the colour and clamps the other numbers, so a bad
 * line costs just its own record. The records keep the order of the lines.
 */
#include "gui/PFlareList.h"

#include "core/TextNumbers.h"
#include "core/PLog.h"
#include "core/PTextReader.h"
#include "core/PTokenizer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

namespace
{

enum Field : std::size_t
{
    kTexture,
    kFactor,
    kScaleX,
    kScaleY,
    kColour,
    kWidth,
    kHeight,
    kU,
    kV,
};

std::vector<std::string> SplitAtTabs(const std::string& line)
{
    CPTokenizer tokenizer(line, "\t", false);
    std::vector<std::string> fields;
    std::string token;
    // Stops at ten fields, one more than a record uses, so an overlong line cannot grow the
    // vector; the tenth is ignored.
    while (fields.size() <= CPFlareList::kFieldCount && tokenizer.NextToken(token))
        fields.push_back(token);
    return fields;
}

// A decimal integer in -2^31 ... 2^32 - 1, taken modulo 2^32 as a 32-bit
// register holds it.
std::optional<std::uint32_t> ReadColour(std::string_view text)
{
    // from_chars takes a minus sign but no plus sign.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    // 64 bits hold both the signed and the unsigned spelling before the range test: "-16777216"
    // and "4278190080" both end as 0xFF000000.
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < INT32_MIN ||
        value > static_cast<long long>(UINT32_MAX))
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

float ReadScale(const std::string& text)
{
    return std::clamp(TextToFloat(text), 0.0f, CPFlareList::kMaxScale);
}

int ReadPixels(const std::string& text)
{
    return std::clamp(TextToInt(text), 0, CPFlareList::kMaxPixels);
}

} // namespace

bool CPFlareList::Parse(const char* text, int length, const std::string& name)
{
    m_records.clear();
    // Nothing to read counts as a valid, empty list; false is kept for a refused one.
    if (text == nullptr || length <= 0)
        return true;
    CPTextReader reader(text, length);
    std::vector<std::string> lines;
    std::string line;
    while (reader.ReadLine(line))
    {
        if (lines.size() == kMaxLines)
        {
            GetLog().Print(0, "Lens-flare list \"%s\" has more than %zu lines; not read\n",
                           name.c_str(), kMaxLines);
            return false;
        }
        lines.push_back(line);
    }
    for (std::size_t i = 0; i < lines.size(); ++i)
        ReadLine(lines[i], name, static_cast<int>(i) + 1);
    return true;
}

bool CPFlareList::ReadLine(const std::string& line, const std::string& name, int lineNumber)
{
    const std::vector<std::string> fields = SplitAtTabs(line);
    if (fields.size() < kFieldCount)
    {
        GetLog().Print(0, "Lens-flare list \"%s\", line %d: %zu of %zu fields; skipped\n",
                       name.c_str(), lineNumber, fields.size(), kFieldCount);
        return false;
    }
    const std::optional<std::uint32_t> colour = ReadColour(fields[kColour]);
    if (!colour)
    {
        GetLog().Print(0,
                       "Lens-flare list \"%s\", line %d: colour \"%s\" is no 32-bit number; "
                       "skipped\n",
                       name.c_str(), lineNumber, fields[kColour].c_str());
        return false;
    }
    CPFlareRecord record;
    record.texture = fields[kTexture];
    record.factor = std::clamp(TextToInt(fields[kFactor]), -kMaxFactor, kMaxFactor);
    record.sx = ReadScale(fields[kScaleX]);
    record.sy = ReadScale(fields[kScaleY]);
    record.colour = *colour;
    record.w = ReadPixels(fields[kWidth]);
    record.h = ReadPixels(fields[kHeight]);
    record.u = ReadPixels(fields[kU]);
    record.v = ReadPixels(fields[kV]);
    m_records.push_back(record);
    return true;
}
