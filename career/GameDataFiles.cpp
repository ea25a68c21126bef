/*
 * Turns the bytes of three game-data files into a car setup, coefficients and score lists, and
 * turns score lists back into bytes. The two text readers gather a fixed number of lines through
 * ReadLines and return nothing when lines are missing, so the caller can keep its old values. The
 * score functions use binary data: WriteScoreTables tags each record with its table index, and
 * ReadScoreTables uses that tag to put records back in their lists.
 */
#include "career/GameDataFiles.h"

#include "career/SuperWeaponCount.h"
#include "core/TextNumbers.h"
#include "core/PDataFile.h"
#include "core/PDataFileWriter.h"
#include "core/PTextReader.h"

#include <algorithm>
#include <string>

namespace
{

// The first `count` lines of a text; fewer when the text has fewer.
std::vector<std::string> ReadLines(const char* text, int length, std::size_t count)
{
    std::vector<std::string> lines;
    CPTextReader reader(text, length);
    std::string line;
    while (lines.size() < count && reader.ReadLine(line))
        lines.push_back(line);
    return lines;
}

std::string PartName(const std::string& line)
{
    return line == kNoPartName ? std::string() : line;
}

constexpr int kScoreRecordTailBytes = 3 * 4;

// Looks only at what is left after the read position, so a read can be checked before it moves on.
bool HasBytes(const CPDataFile& file, int count)
{
    return file.GetLength() - file.GetPosition() >= count;
}

} // namespace

std::optional<CPCarSetup> ReadPlayerProfile(const char* text, int length)
{
    const std::vector<std::string> lines = ReadLines(text, length, kPlayerProfileLineCount);
    if (lines.size() < kPlayerProfileLineCount)
        return std::nullopt;
    CPCarSetup setup;
    setup.weapon1 = PartName(lines[0]);
    setup.weapon2 = PartName(lines[1]);
    setup.weapon3 = PartName(lines[2]);
    setup.mine = PartName(lines[3]);
    setup.armor = PartName(lines[4]);
    setup.bumper = PartName(lines[5]);
    setup.engine = PartName(lines[6]);
    setup.superWeapon = PartName(lines[7]);
    // Held at both ends: "-3" gives 0, and a count above kMaxSuperWeaponCount gives that maximum.
    setup.superWeaponCount = std::clamp(TextToInt(lines[8]), 0, kMaxSuperWeaponCount);
    setup.equipment1 = PartName(lines[9]);
    setup.equipment2 = PartName(lines[10]);
    return setup;
}

std::optional<std::array<float, 4>> ReadDifficultyCoefficients(const char* text, int length)
{
    // Line n of the file holds coefficient kCoefficientOfLine[n].
    constexpr std::array<int, 4> kCoefficientOfLine = {1, 3, 2, 4};
    const std::vector<std::string> lines = ReadLines(text, length, kCoefficientOfLine.size());
    if (lines.size() < kCoefficientOfLine.size())
        return std::nullopt;
    std::array<float, 4> coefficients{};
    for (std::size_t line = 0; line < lines.size(); ++line)
    {
        const std::optional<float> value = TextToFiniteFloat(lines[line]);
        if (!value)
            return std::nullopt;
        // Coefficients count from 1 and slots from 0: the second line, index 1, holds coefficient
        // 3 and fills slot 2.
        coefficients[static_cast<std::size_t>(kCoefficientOfLine[line] - 1)] = *value;
    }
    return coefficients;
}

void WriteScoreTables(const ScoreTables& tables, CPDataFileWriter& writer)
{
    for (std::size_t level = 0; level < tables.size(); ++level)
    {
        for (const PScoreRecord& record : tables[level])
        {
            writer.WriteInt(static_cast<std::int32_t>(level));
            writer.WriteString(record.name);
            writer.WriteInt(record.p);
            writer.WriteInt(record.q);
            writer.WriteInt(record.r);
        }
    }
}

void ReadScoreTables(CPDataFile& file, ScoreTables& tables, std::size_t maxLength)
{
    // Only the inner lists are emptied, because the size of `tables` decides below which levels
    // are accepted.
    for (std::vector<PScoreRecord>& table : tables)
        table.clear();
    while (HasBytes(file, 4))
    {
        const std::int32_t level = file.ReadInt();
        PScoreRecord record;
        record.name = file.ReadString();
        if (!HasBytes(file, kScoreRecordTailBytes))
            return;
        record.p = file.ReadInt();
        record.q = file.ReadInt();
        record.r = file.ReadInt();
        // Checked only after the whole record is read, so skipping it leaves the position at the
        // start of the next one.
        if (level < 0 || static_cast<std::size_t>(level) >= tables.size())
            continue;
        std::vector<PScoreRecord>& table = tables[static_cast<std::size_t>(level)];
        if (table.size() < maxLength)
            table.push_back(std::move(record));
    }
}
