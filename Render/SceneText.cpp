/*
 * Scene text is cut into fields, and single fields are read as numbers. The number readers share
 * NumberStart for what may precede the digits, then parse into a wider type and check the range
 * before narrowing. Text after the number is ignored, so "12abc" reads as 12.
 */
#include "Render/SceneText.h"

#include "core/PTokenizer.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace
{

// The text after leading blanks and one '+' (from_chars takes no '+').
const char* NumberStart(const std::string& text)
{
    const char* begin = text.c_str();
    while (*begin == ' ' || *begin == '\t')
        ++begin;
    // The '+' stays when a '-' follows, so "+-5" fails to parse and reads as 0 instead of -5.
    if (*begin == '+' && begin[1] != '-')
        ++begin;
    return begin;
}

} // namespace

std::vector<std::string> SplitSceneFields(const std::string& text, const std::string& separator)
{
    std::vector<std::string> fields;
    if (text.empty())
        return fields;
    CPTokenizer tokenizer(text, separator, true);
    std::string field;
    while (tokenizer.NextToken(field))
        fields.push_back(field);
    return fields;
}

const std::string& SceneField(const std::vector<std::string>& fields, std::size_t index)
{
    // Static, so the returned reference outlives the call; a reference to a real field lasts only
    // as long as `fields` keeps it.
    static const std::string empty;
    return index < fields.size() ? fields[index] : empty;
}

float SceneFloat(const std::string& text)
{
    const char* begin = NumberStart(text);
    const char* end = text.c_str() + text.size();
    double value = 0.0;
    const auto [next, error] = std::from_chars(begin, end, value);
    // from_chars accepts "inf" and "nan", hence the finite test. The size test comes before the
    // cast, which is undefined for a value outside float's range.
    if (error != std::errc() || !std::isfinite(value) ||
        std::fabs(value) > std::numeric_limits<float>::max())
        return 0.0f;
    return static_cast<float>(value);
}

float SceneMagnitude(const std::string& text)
{
    const float value = SceneFloat(text);
    // Too large a value is dropped, not clamped: 2000000 becomes 0.
    return std::fabs(value) <= kMaxSceneMagnitude ? value : 0.0f;
}

int SceneInt(const std::string& text)
{
    const char* begin = NumberStart(text);
    const char* end = text.c_str() + text.size();
    std::int64_t value = 0;
    const auto [next, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || value < std::numeric_limits<int>::min() ||
        value > std::numeric_limits<int>::max())
        return 0;
    return static_cast<int>(value);
}

unsigned int SceneHex(const std::string& text)
{
    const char* begin = NumberStart(text);
    const char* end = text.c_str() + text.size();
    // from_chars takes no "0x" itself. A bare "0x" is too short to skip and reads as its leading
    // 0; "0x1F" gives 31.
    if (end - begin > 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X'))
        begin += 2;
    std::uint64_t value = 0;
    const auto [next, error] = std::from_chars(begin, end, value, 16);
    if (error != std::errc() || value > std::numeric_limits<unsigned int>::max())
        return 0;
    return static_cast<unsigned int>(value);
}
