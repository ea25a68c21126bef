/*
 * Splits the names used in level files into kinds, numbers and times, and maps levels to numbers
 * and opponent cars. The functions keep no state, and most answer unusable text with zero or an
 * empty string; ParseNumberedName returns false instead.
 */
#include "level/LevelObjectNames.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace
{

bool IsDigit(char c)
{
    // The cast matters because isdigit is undefined for negative char values.
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

float ReadSeconds(const std::string& text)
{
    float value = 0.0f;
    // Reads only the leading number, so "12.5abc" gives 12.5, while text that starts with a space
    // gives 0.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    static_cast<void>(end);
    return error == std::errc() && std::isfinite(value) ? value : 0.0f;
}

} // namespace

std::string LevelObjectKind(const std::string& name)
{
    std::size_t end = name.size();
    while (end > 0 && IsDigit(name[end - 1]))
        --end;
    return name.substr(0, end);
}

CPCheckpointName ParseCheckpointName(const std::string& name)
{
    const std::size_t comma = name.find(',');
    CPCheckpointName parsed;
    parsed.kind = LevelObjectKind(name.substr(0, comma));
    std::string seconds;
    if (comma != std::string::npos)
    {
        const std::size_t next = name.find(',', comma + 1);
        // For "chk12,30,5" the commas are at 5 and 8, so this takes the two characters "30"; the
        // kind is "chk" and the time 39.
        seconds = name.substr(comma + 1, next == std::string::npos ? next : next - comma - 1);
    }
    parsed.time = ReadSeconds(seconds) + 9.0f;
    return parsed;
}

bool ParseNumberedName(const std::string& name, CPNumberedName& parsed)
{
    constexpr std::size_t kPrefix = 3;
    if (name.size() <= kPrefix)
        return false;
    // The first three characters are skipped without being compared. "chk12_src_garage" stops at
    // index 5, giving number 12 and, past the separator, kind "src_garage".
    std::size_t end = kPrefix;
    bool point = false;
    while (end < name.size() && (IsDigit(name[end]) || (name[end] == '.' && !point)))
    {
        point = point || name[end] == '.';
        ++end;
    }
    parsed.numberText = name.substr(kPrefix, end - kPrefix);
    // By now numberText is already overwritten, so a false result can still leave parsed changed.
    if (parsed.numberText.empty() || parsed.numberText == "." || end + 1 >= name.size())
        return false;
    double value = 0.0;
    std::from_chars(parsed.numberText.data(), parsed.numberText.data() + parsed.numberText.size(),
                    value);
    // The cap keeps the cast within int; fractions are cut, so "12.7" gives 12.
    parsed.number = value < 2147483647.0 ? static_cast<int>(value) : 2147483647;
    parsed.kind = name.substr(end + 1);
    return true;
}

std::string SourcePointKey(const std::string& kind)
{
    return kind.size() > 4 ? kind.substr(4) : std::string();
}

int LevelNumberOf(const std::string& levelName)
{
    for (int number = 1; number <= 10; ++number)
    {
        if (levelName == "level" + std::to_string(number))
            return number;
    }
    return 0;
}

std::string OpponentCarName(int levelNumber, bool singleRace, const std::string& playerCar)
{
    if (singleRace)
        return playerCar;
    // The empty entry at index 0 lets level numbers index the table directly.
    static const char* const kCars[] = {"",       "tvr",    "viper",  "subaru", "celica", "subaru",
                                        "celica", "lister", "lister", "viper",  "tvr"};
    return levelNumber >= 1 && levelNumber <= 10 ? kCars[levelNumber] : "";
}
