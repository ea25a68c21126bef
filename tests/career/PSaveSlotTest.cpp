/*
 * Fixes the byte layout of a save and the conditions under which bytes are refused. The expected
 * bytes are put together field by field with the helpers below, so a mistake made alike in Encode
 * and Decode would still show. The forged saves overwrite one field of a good save at a calculated
 * offset. Decode returns an empty optional unless the bytes are exactly one whole save with finite
 * numbers. The last tests cover IsEarlierSaveTime, which orders saves by date.
 */
#include "career/PSaveSlot.h"

#include "core/LittleEndian.h"
#include "tests/career/SaveSlotFixtures.h"

#include <bit>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace
{

std::vector<char> Int32Bytes(std::int32_t value)
{
    std::vector<char> bytes;
    AppendInt32(bytes, value);
    return bytes;
}

// A float is stored as its 32-bit pattern, so NaN and infinity can be written like other numbers.
std::vector<char> FloatBytes(float value)
{
    return Int32Bytes(std::bit_cast<std::int32_t>(value));
}

void Append(std::vector<char>& out, const std::vector<char>& bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// Text is a 32-bit byte count followed by the bytes, with no closing zero, which is why a name may
// contain one.
void AppendText(std::vector<char>& out, const std::string& text)
{
    Append(out, Int32Bytes(static_cast<std::int32_t>(text.size())));
    out.insert(out.end(), text.begin(), text.end());
}

std::vector<char> WordBytes(std::initializer_list<std::uint16_t> words)
{
    std::vector<char> bytes;
    for (std::uint16_t word : words)
    {
        // The low byte goes first: 2026 is 0x07EA and becomes EA 07.
        bytes.push_back(static_cast<char>(word & 0xFF));
        bytes.push_back(static_cast<char>(word >> 8));
    }
    return bytes;
}

std::optional<CPSaveSlot> Decode(const std::vector<char>& bytes)
{
    return CPSaveSlot::Decode(bytes.data(), bytes.size());
}

// The offset of level record `index` in MakeSave("me")'s bytes (levels 1 and 2 have no run).
std::size_t LevelOffset(std::size_t index)
{
    // The terms are the two names with their lengths, 16 bytes of save time and two 32-bit
    // numbers, 37 bytes in all, then 12 for each record before this one. Index 2 starts at 37 + 24
    // = 61. Higher indexes would be wrong, because the record at index 2 has a run and is longer.
    return 4 + 2 + 4 + 3 + 16 + 4 + 4 + 12 * index;
}

} // namespace

TEST(PSaveSlotTest, EncodesEveryFieldInOrderLittleEndian)
{
    CPSaveSlot save = MakeSave("me");
    // SYSTEMTIME keeps the day of the week between month and day, so this is the third word of the
    // time below.
    save.saveTime.wDayOfWeek = 1;
    std::vector<char> expected;
    AppendText(expected, "me");
    AppendText(expected, "uaz");
    Append(expected, WordBytes({2026, 5, 1, 4, 3, 2, 1, 9}));
    Append(expected, Int32Bytes(7));
    Append(expected, Int32Bytes(-12));
    // A record starts with best time, mark and sample count. A count of 0 ends it after these 12
    // bytes.
    Append(expected, FloatBytes(61.25f));
    Append(expected, Int32Bytes(4));
    Append(expected, Int32Bytes(0));
    Append(expected, std::vector<char>(12, '\0'));
    Append(expected, FloatBytes(75.5f));
    Append(expected, Int32Bytes(3));
    Append(expected, Int32Bytes(2));
    AppendText(expected, "viper");
    // Each sample is eight floats: three for the position, four for the rotation and one for the
    // time.
    for (float value : {1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 0.5f, 0.5f, 0.05f, 4.0f, 5.0f, 6.0f, 0.0f,
                        1.0f, 0.0f, 0.0f, 0.1f})
        Append(expected, FloatBytes(value));
    for (int level = 3; level < 10; ++level)
        Append(expected, std::vector<char>(12, '\0'));
    EXPECT_EQ(save.Encode(), expected);
}

TEST(PSaveSlotTest, RecordWithoutRunIsTwelveBytesAndLeavesTheCarNameOut)
{
    CPSaveSlot save;
    save.levels[5].carName = "tvr";
    save.levels[5].bestTime = 1.0f;
    const std::vector<char> bytes = save.Encode();
    // Two empty names, the time, two numbers and ten short records: 32 + 120 = 152 bytes.
    EXPECT_EQ(bytes.size(), 4u + 4u + 16u + 4u + 4u + 10u * 12u);
    const std::optional<CPSaveSlot> decoded = Decode(bytes);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->levels[5].bestTime, 1.0f);
    EXPECT_EQ(decoded->levels[5].carName, "");
}

TEST(PSaveSlotTest, NumbersThatAreNotFiniteAreNeverWrittenSoTheSaveStillLoads)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    CPSaveSlot save = MakeSave("me");
    // A best time that is not finite is written as 0 and takes the run with it. In level 2 only a
    // sample is bad, so the run is dropped while time and mark stay.
    save.levels[0].bestTime = nan;
    save.levels[0].carName = "tvr";
    // Copied before the infinity goes in below, so this run is finite and is lost only because of
    // the NaN time.
    save.levels[0].run = save.levels[2].run;
    save.levels[2].run[1].rotation.w = infinity;
    save.levels[4] = {-infinity, 2, "bmw", {}};
    // This record lies behind the altered ones, so it reads back correctly only if their sample
    // counts match what was written.
    save.levels[6] = {42.0f, 1, "uaz", {{{1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, 0.5f}}};
    const std::optional<CPSaveSlot> decoded = Decode(save.Encode());
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->levels[0].bestTime, 0.0f);
    EXPECT_TRUE(decoded->levels[0].run.empty());
    EXPECT_EQ(decoded->levels[0].carName, "");
    EXPECT_EQ(decoded->levels[2].bestTime, 75.5f);
    EXPECT_EQ(decoded->levels[2].mark, 3);
    EXPECT_TRUE(decoded->levels[2].run.empty());
    EXPECT_EQ(decoded->levels[4].bestTime, 0.0f);
    EXPECT_EQ(decoded->levels[4].mark, 2);
    ExpectSameLevel(decoded->levels[6], save.levels[6]);
}

TEST(PSaveSlotTest, DecodesWhatItEncodes)
{
    // The length of 14 keeps the zero byte and the text behind it in the name.
    const CPSaveSlot save = MakeSave(std::string("name\0with zero", 14));
    const std::optional<CPSaveSlot> decoded = Decode(save.Encode());
    ASSERT_TRUE(decoded.has_value());
    ExpectSameSave(*decoded, save);
}

TEST(PSaveSlotTest, EveryTruncationIsNoSave)
{
    const std::vector<char> bytes = MakeSave("me").Encode();
    // The cuts fall inside fields and also between records, where the rest is well formed but has
    // fewer than ten records.
    for (std::size_t length = 0; length < bytes.size(); ++length)
        EXPECT_FALSE(CPSaveSlot::Decode(bytes.data(), length).has_value()) << length;
}

TEST(PSaveSlotTest, BytesAfterTheTenthRecordAreNoSave)
{
    std::vector<char> bytes = MakeSave("me").Encode();
    // Decode has to notice that input is left over after the last record.
    bytes.push_back('\0');
    EXPECT_FALSE(Decode(bytes).has_value());
}

// Replaces bytes at a fixed place in a good save. The sample time, for example, lies at 61 + 12 +
// 9 + 28 = 110: behind the start of record 2, the length and letters of viper, and the seven
// floats before it in the first sample.
struct Forgery
{
    const char* name;
    std::size_t offset; // where the replacement bytes go
    std::vector<char> bytes;
};

void PrintTo(const Forgery& forgery, std::ostream* out)
{
    *out << forgery.name;
}

class ForgedSaves : public testing::TestWithParam<Forgery>
{
};

// Each forgery changes one field of MakeSave("me")'s bytes.
INSTANTIATE_TEST_SUITE_P(
    Fields, ForgedSaves,
    testing::Values(
        Forgery{"negative profile length", 0, Int32Bytes(-1)},
        Forgery{"profile length past the end", 0, Int32Bytes(100000)},
        Forgery{"largest profile length", 0, Int32Bytes(std::numeric_limits<std::int32_t>::max())},
        Forgery{"negative player length", 6, Int32Bytes(-2)},
        Forgery{"negative sample count", LevelOffset(2) + 8, Int32Bytes(-1)},
        Forgery{"sample count one too many", LevelOffset(2) + 8, Int32Bytes(3)},
        Forgery{"largest sample count", LevelOffset(2) + 8,
                Int32Bytes(std::numeric_limits<std::int32_t>::max())},
        Forgery{"sample count in a record without run", LevelOffset(1) + 8, Int32Bytes(1)},
        Forgery{"car name longer than the file", LevelOffset(2) + 12, Int32Bytes(1 << 20)},
        Forgery{"best time NaN", LevelOffset(0),
                FloatBytes(std::numeric_limits<float>::quiet_NaN())},
        Forgery{"best time infinite", LevelOffset(0),
                FloatBytes(std::numeric_limits<float>::infinity())},
        Forgery{"sample time NaN", LevelOffset(2) + 12 + 9 + 28,
                FloatBytes(std::numeric_limits<float>::quiet_NaN())}),
    [](const testing::TestParamInfo<Forgery>& info)
    {
        std::string name = info.param.name;
        // GoogleTest rejects spaces in parameter names, so "best time NaN" becomes best_time_NaN.
        // Names have to stay distinct after this change.
        for (char& c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST_P(ForgedSaves, AreNoSave)
{
    std::vector<char> bytes = MakeSave("me").Encode();
    // The untouched bytes have to decode, or the refusal below might have another cause than the
    // forgery.
    ASSERT_TRUE(Decode(bytes).has_value());
    const Forgery& forgery = GetParam();
    // The copy overwrites in place and does not grow the vector, so the replacement has to fit
    // inside it.
    ASSERT_LE(forgery.offset + forgery.bytes.size(), bytes.size());
    std::copy(forgery.bytes.begin(), forgery.bytes.end(), bytes.begin() + forgery.offset);
    EXPECT_FALSE(Decode(bytes).has_value());
}

struct TimeOrder
{
    SYSTEMTIME earlier;
    SYSTEMTIME later;
};

class SaveTimeOrder : public testing::TestWithParam<TimeOrder>
{
};

// In the first three pairs a smaller unit runs the other way, such as minute 59 in 10:59:50
// against minute 0 in 11:00:10, so the larger units have to decide first. The last pair differs by
// one millisecond.
INSTANTIATE_TEST_SUITE_P(Dates, SaveTimeOrder,
                         testing::Values(TimeOrder{MakeSaveTime(2025, 12, 31, 23, 59, 59, 999),
                                                   MakeSaveTime(2026, 1, 1, 0, 0, 0, 0)},
                                         TimeOrder{MakeSaveTime(2026, 1, 31, 12, 0, 0),
                                                   MakeSaveTime(2026, 2, 1, 0, 0, 0)},
                                         TimeOrder{MakeSaveTime(2026, 3, 1, 10, 59, 50),
                                                   MakeSaveTime(2026, 3, 1, 11, 0, 10)},
                                         TimeOrder{MakeSaveTime(2026, 3, 1, 10, 0, 5, 500),
                                                   MakeSaveTime(2026, 3, 1, 10, 0, 5, 501)}));

TEST_P(SaveTimeOrder, ComparesTheWholeDate)
{
    EXPECT_TRUE(IsEarlierSaveTime(GetParam().earlier, GetParam().later));
    // The swapped call rules out an answer that is true for both orders.
    EXPECT_FALSE(IsEarlierSaveTime(GetParam().later, GetParam().earlier));
}

TEST(PSaveSlotTest, EqualTimesAreNotEarlierWhateverTheDayOfWeek)
{
    SYSTEMTIME a = MakeSaveTime(2026, 3, 1, 10, 0, 5);
    SYSTEMTIME b = a;
    // The two times now differ only in a value that follows from the date, so comparing all
    // members in turn would wrongly put one before the other.
    b.wDayOfWeek = 6;
    EXPECT_FALSE(IsEarlierSaveTime(a, b));
    EXPECT_FALSE(IsEarlierSaveTime(b, a));
}
