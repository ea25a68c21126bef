/*
 * Splits mission lines into fields and band lists into ranges laid end to end from 0. A line is
 * cut at spaces, a band field at ";" and each item at ",", while Field supplies an empty string
 * for anything absent, so short lines still parse. FindBandName then picks a band by a drawn
 * number.
 */
#include "career/MissionFile.h"

#include "core/TextNumbers.h"
#include "core/PTokenizer.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace
{

std::vector<std::string> SplitFields(const std::string& line, const char* separator)
{
    std::vector<std::string> fields;
    CPTokenizer tokenizer(line, separator, false);
    std::string field;
    while (tokenizer.NextToken(field))
        fields.push_back(field);
    return fields;
}

// Returns a reference into `fields` or to the static empty string, so the vector must outlive the
// result.
const std::string& Field(const std::vector<std::string>& fields, std::size_t index)
{
    static const std::string empty;
    return index < fields.size() ? fields[index] : empty;
}

std::int32_t AddWeight(std::int32_t start, std::int32_t weight)
{
    // Added in 64 bits, so the sum cannot overflow before it is cut to the int32 maximum.
    const std::int64_t end = static_cast<std::int64_t>(start) + std::max(weight, 0);
    return static_cast<std::int32_t>(
        std::min<std::int64_t>(end, std::numeric_limits<std::int32_t>::max()));
}

} // namespace

std::string FindBandName(const std::vector<PBand>& bands, std::int32_t draw)
{
    // The first match in list order wins; the name is empty when no band matches.
    for (const PBand& band : bands)
    {
        if (band.Matches(draw))
            return band.name;
    }
    return {};
}

std::vector<PBand> ParseBandList(const std::string& field)
{
    std::vector<PBand> bands;
    std::int32_t start = 0;
    for (const std::string& item : SplitFields(field, ";"))
    {
        if (item.empty())
            continue;
        const std::vector<std::string> parts = SplitFields(item, ",");
        // For "a,30;b,70" the bands run from 0 to 30 and from 30 to 100.
        PBand band{Field(parts, 0), start, AddWeight(start, TextToInt(Field(parts, 1)))};
        start = band.end;
        bands.push_back(std::move(band));
    }
    return bands;
}

PCheckpoint ParseCheckpointLine(const std::string& line)
{
    const std::vector<std::string> fields = SplitFields(line, " ");
    PCheckpoint checkpoint;
    checkpoint.value = TextToFloat(Field(fields, 0));
    checkpoint.x = TextToInt(Field(fields, 1));
    checkpoint.y = TextToInt(Field(fields, 2));
    checkpoint.z = TextToInt(Field(fields, 3));
    checkpoint.enemyBands = ParseBandList(Field(fields, 4));
    checkpoint.bonusChance = TextToInt(Field(fields, 5));
    checkpoint.bonusBands = ParseBandList(Field(fields, 6));
    return checkpoint;
}

PSourceLine ParseSourceLine(const std::string& line, const SourcePointMap& points)
{
    const std::vector<std::string> fields = SplitFields(line, " ");
    PSourceLine parsed;
    const auto point = points.find(Field(fields, 0));
    if (point != points.end())
        parsed.source.position = point->second;
    parsed.group = Field(fields, 1);
    const std::string& flag = Field(fields, 2);
    // Compared as text, not as a number, so "00" sets the flag.
    parsed.source.flag = !flag.empty() && flag != "0";
    parsed.source.value = TextToFloat(Field(fields, 3));
    parsed.source.enemyBands = ParseBandList(Field(fields, 4));
    return parsed;
}
