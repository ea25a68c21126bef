/*
 * Turns a career into one flat run of bytes and back, with append helpers on the writing side and
 * a bounds-checked reader on the other. Saving goes through FromGameState, then Encode; loading
 * goes through Decode, then ApplyTo. The bytes carry no field tags, so each append helper and its
 * reading counterpart must handle the same fields in the same order and change together. A failed
 * read only sets a flag in the reader, which Decode tests before it returns a save.
 */
#include "career/PSaveSlot.h"

#include "career/PGameState.h"
#include "core/LittleEndian.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <tuple>

namespace
{

// Reads the fields of a save from a byte range; every read fails, and the
// reader stays failed, once a field would pass the end.
class FieldReader
{
public:
    // Keeps the pointer without copying, so the bytes must outlive the reader.
    FieldReader(const char* data, std::size_t length) : m_data(data), m_length(length) {}

    bool Failed() const { return m_failed; }
    // Can be true on a failed reader too, since a number that is not finite is consumed before it
    // is refused; Decode therefore asks both questions.
    bool AtEnd() const { return m_position == m_length; }

    std::int32_t Int()
    {
        const char* bytes = Take(4);
        // A failed read gives 0, which is also a valid value; only Failed() tells them apart.
        return bytes != nullptr ? DecodeInt32(bytes) : 0;
    }

    std::uint16_t Word()
    {
        const char* bytes = Take(2);
        if (bytes == nullptr)
            return 0;
        // Low byte first: E8 07 gives 0xE8 + 0x700 = 2024. The unsigned casts keep bytes from 0x80
        // up from being sign-extended into the high byte.
        return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[0]) |
                                          (static_cast<unsigned char>(bytes[1]) << 8));
    }

    float Float()
    {
        const char* bytes = Take(4);
        if (bytes == nullptr)
            return 0.0f;
        const float value = DecodeFloat(bytes);
        if (!std::isfinite(value))
            m_failed = true;
        return value;
    }

    std::string String()
    {
        const std::int32_t length = Int();
        // Must fail before Take, which then returns null. Otherwise Take(0) would succeed and the
        // negative length would reach the string constructor as a huge size.
        if (length < 0)
            m_failed = true;
        const char* bytes = Take(length < 0 ? 0 : static_cast<std::size_t>(length));
        return bytes != nullptr ? std::string(bytes, static_cast<std::size_t>(length))
                                : std::string();
    }

    // A count of items of `itemBytes` each that must fit in what is left.
    std::size_t Count(std::size_t itemBytes)
    {
        const std::int32_t count = Int();
        // Dividing what is left avoids the overflow a multiplication could bring: with 100 bytes
        // left and 32 per item, 3 items pass and 4 fail. `itemBytes` must not be 0.
        if (count < 0 || static_cast<std::size_t>(count) > Remaining() / itemBytes)
            m_failed = true;
        return m_failed ? 0 : static_cast<std::size_t>(count);
    }

    // Checks that `count` items of `itemBytes` each fit in what is left.
    void Expect(std::size_t count, std::size_t itemBytes)
    {
        if (count > Remaining() / itemBytes)
            m_failed = true;
    }

private:
    // Cannot wrap below zero, because Take advances the position only after checking it against
    // this value.
    std::size_t Remaining() const { return m_length - m_position; }

    // The one place that moves the position. The pointer it returns leads into the caller's
    // buffer; a refused read leaves the position where it was.
    const char* Take(std::size_t count)
    {
        if (m_failed || count > Remaining())
        {
            m_failed = true;
            return nullptr;
        }
        const char* bytes = m_data + m_position;
        m_position += count;
        return bytes;
    }

    const char* m_data;
    std::size_t m_length;
    std::size_t m_position = 0;
    bool m_failed = false;
};

void AppendWord(std::vector<char>& out, std::uint16_t value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

void AppendFloat(std::vector<char>& out, float value)
{
    std::int32_t bits = 0;
    static_assert(sizeof(bits) == sizeof(value));
    // Copies the bit pattern, so the float comes back exactly as it was.
    std::memcpy(&bits, &value, sizeof(bits));
    AppendInt32(out, bits);
}

// Strings longer than a 32-bit count can say are cut at that count.
void AppendString(std::vector<char>& out, const std::string& text)
{
    const std::size_t length =
        std::min<std::size_t>(text.size(), std::numeric_limits<std::int32_t>::max());
    AppendInt32(out, static_cast<std::int32_t>(length));
    out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
}

void AppendTime(std::vector<char>& out, const SYSTEMTIME& time)
{
    // The day of the week comes before the day of the month, here and in ReadTime; the eight words
    // take 16 bytes.
    for (WORD field : {time.wYear, time.wMonth, time.wDayOfWeek, time.wDay, time.wHour,
                       time.wMinute, time.wSecond, time.wMilliseconds})
        AppendWord(out, field);
}

SYSTEMTIME ReadTime(FieldReader& reader)
{
    SYSTEMTIME time;
    for (WORD* field : {&time.wYear, &time.wMonth, &time.wDayOfWeek, &time.wDay, &time.wHour,
                        &time.wMinute, &time.wSecond, &time.wMilliseconds})
        *field = reader.Word();
    return time;
}

// Eight floats of 4 bytes make up kSampleBytes. A new field needs that constant, ReadSample and
// IsFiniteSample changed as well.
void AppendSample(std::vector<char>& out, const PRunSample& sample)
{
    for (float value : {sample.position.x, sample.position.y, sample.position.z, sample.rotation.x,
                        sample.rotation.y, sample.rotation.z, sample.rotation.w, sample.time})
        AppendFloat(out, value);
}

PRunSample ReadSample(FieldReader& reader)
{
    PRunSample sample;
    for (float* value :
         {&sample.position.x, &sample.position.y, &sample.position.z, &sample.rotation.x,
          &sample.rotation.y, &sample.rotation.z, &sample.rotation.w, &sample.time})
        *value = reader.Float();
    return sample;
}

bool IsFiniteSample(const PRunSample& sample)
{
    for (float value : {sample.position.x, sample.position.y, sample.position.z, sample.rotation.x,
                        sample.rotation.y, sample.rotation.z, sample.rotation.w, sample.time})
    {
        if (!std::isfinite(value))
            return false;
    }
    return true;
}

// A file with a number that is not finite is no save, so such numbers are
// never written: a best time that is not finite is saved as no time, and a
// run with such a sample (or without a finite best time) as no run. Runs
// longer than a 32-bit count can say are cut at that count.
void AppendLevel(std::vector<char>& out, const PLevelRecord& level)
{
    const bool timed = std::isfinite(level.bestTime);
    AppendFloat(out, timed ? level.bestTime : 0.0f);
    AppendInt32(out, level.mark);
    // One bad sample drops the whole run, but the best time and mark are still saved.
    const bool runSaved = timed && std::all_of(level.run.begin(), level.run.end(), IsFiniteSample);
    const std::size_t count =
        runSaved ? std::min<std::size_t>(level.run.size(), std::numeric_limits<std::int32_t>::max())
                 : 0;
    AppendInt32(out, static_cast<std::int32_t>(count));
    // ReadLevel stops at the same point; if the two disagreed, the next level would be read from
    // the wrong offset.
    if (count == 0)
        return;
    AppendString(out, level.carName);
    for (std::size_t i = 0; i < count; ++i)
        AppendSample(out, level.run[i]);
}

// The car name lies between the count and the samples, so the samples are
// checked against what is left after it.
PLevelRecord ReadLevel(FieldReader& reader)
{
    PLevelRecord level;
    level.bestTime = reader.Float();
    level.mark = reader.Int();
    const std::size_t count = reader.Count(CPSaveSlot::kSampleBytes);
    if (count == 0)
        return level;
    level.carName = reader.String();
    // With 100 bytes left, a count of 3 passes the first check (96 bytes). A three-letter car name
    // then takes 4 + 3 bytes, leaving 93, room for only 2 samples, so the reader fails here.
    reader.Expect(count, CPSaveSlot::kSampleBytes);
    if (reader.Failed())
        return level;
    // Reserved only after the check, so a corrupt count cannot ask for more memory than the file's
    // size justifies.
    level.run.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        level.run.push_back(ReadSample(reader));
    return level;
}

} // namespace

CPSaveSlot CPSaveSlot::FromGameState(const CPGameState& state, const SYSTEMTIME& saveTime)
{
    CPSaveSlot save;
    save.profileName = state.GetProfileName();
    save.playerName = state.GetPlayerName();
    save.saveTime = saveTime;
    save.racesPassed = state.GetRacesPassed();
    save.points = state.GetPoints();
    for (std::size_t i = 0; i < kLevelCount; ++i)
    {
        if (const PLevelRecord* record = state.GetLevelRecord(static_cast<int>(i) + 1))
            save.levels[i] = *record;
    }
    return save;
}

void CPSaveSlot::ApplyTo(CPGameState& state) const
{
    // A changed name resets points and level records, so calling this later would wipe what was
    // just loaded. It also sets the save slot to -1, so the caller must set the slot after this
    // method.
    state.SetProfileName(profileName);
    state.SetPlayerName(playerName);
    state.SetRacesPassed(racesPassed);
    state.SetPoints(points);
    for (std::size_t i = 0; i < kLevelCount; ++i)
    {
        if (PLevelRecord* record = state.GetLevelRecord(static_cast<int>(i) + 1))
            *record = levels[i];
    }
}

// The smallest save, with empty names and no runs, is 8 + 16 + 8 + 10 * 12 = 152 bytes.
std::vector<char> CPSaveSlot::Encode() const
{
    std::vector<char> out;
    AppendString(out, profileName);
    AppendString(out, playerName);
    AppendTime(out, saveTime);
    AppendInt32(out, racesPassed);
    AppendInt32(out, points);
    for (const PLevelRecord& level : levels)
        AppendLevel(out, level);
    return out;
}

std::optional<CPSaveSlot> CPSaveSlot::Decode(const char* data, std::size_t length)
{
    FieldReader reader(data, length);
    CPSaveSlot save;
    save.profileName = reader.String();
    save.playerName = reader.String();
    save.saveTime = ReadTime(reader);
    save.racesPassed = reader.Int();
    save.points = reader.Int();
    for (PLevelRecord& level : save.levels)
    {
        level = ReadLevel(reader);
        // Also catches a failure in the names, time or totals above, since the flag is never
        // cleared.
        if (reader.Failed())
            return std::nullopt;
    }
    if (reader.Failed() || !reader.AtEnd())
        return std::nullopt;
    return save;
}

bool IsEarlierSaveTime(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    // Ties compare field by field, and the first difference decides: 31 December 2023 comes before
    // 1 January 2024 by the year alone. Equal times give false both ways, as a sort's ordering
    // requires.
    const auto date = [](const SYSTEMTIME& t)
    { return std::tie(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds); };
    return date(a) < date(b);
}
