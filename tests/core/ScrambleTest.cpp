/*
 * Checks the byte scrambling used for stored data: ScrambleBuffer adds a repeating key to a
 * buffer, and UnscrambleBuffer and UnscrambleCopy take it off again, in place or into another
 * buffer. The key repeats after 1933 bytes, so the sizes and split points cluster around that
 * number. Pieces can be undone separately if each is given its position in the whole.
 */
#include "core/Scramble.h"

#include <gtest/gtest.h>
#include <span>
#include <vector>

namespace
{

std::vector<char> Pattern(size_t size)
{
    std::vector<char> bytes(size);
    // Stepping by 7, an odd number, visits all 256 byte values before repeating: 3, 10, 17 and so
    // on.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + 3) & 0xFF);
    return bytes;
}

} // namespace

TEST(Scramble, UnscrambleRestoresAnyBuffer)
{
    for (size_t size : {0u, 1u, 1932u, 1933u, 1934u, 5000u})
    {
        const std::vector<char> original = Pattern(size);
        std::vector<char> bytes = original;
        ScrambleBuffer(bytes);
        // An empty buffer has nothing to change, so it would equal the original.
        if (size > 0)
        {
            EXPECT_NE(bytes, original) << size;
        }
        UnscrambleBuffer(bytes);
        EXPECT_EQ(bytes, original) << size;
    }
}

TEST(Scramble, AddsKeyBytesModulo256AndRestartsTheKeyAfter1933Bytes)
{
    // Starting from FF makes nearly any key byte overflow: with the first one, FF + 2A is 129 in
    // hexadecimal and is kept as 29. The length is one byte more than the key, so the last byte
    // meets the first key byte again.
    std::vector<char> bytes(1934, static_cast<char>(0xFF));
    ScrambleBuffer(bytes);
    for (size_t i = 0; i < bytes.size(); ++i)
        ASSERT_EQ(static_cast<unsigned char>(bytes[i]),
                  static_cast<unsigned char>(0xFF + ScrambleKeyByte(i)))
            << i;
    EXPECT_EQ(bytes[1933], bytes[0]);
    EXPECT_EQ(ScrambleKeyByte(1933), ScrambleKeyByte(0));
}

TEST(Scramble, KeyIsStable)
{
    // Archives and scrambled files written earlier depend on these bytes.
    const unsigned char first[] = {0x2A, 0x55, 0x7E, 0x19, 0xD9, 0x9B, 0x68, 0x1B};
    for (size_t i = 0; i < sizeof first; ++i)
        EXPECT_EQ(ScrambleKeyByte(i), first[i]) << i;
    EXPECT_EQ(ScrambleKeyByte(1932), 0x5F);
}

TEST(Scramble, PiecesUnscrambledWithTheirOffsetsMatchTheWholeBuffer)
{
    const std::vector<char> original = Pattern(5000);
    std::vector<char> scrambled = original;
    ScrambleBuffer(scrambled);
    for (size_t split : {0u, 1u, 15u, 16u, 17u, 1932u, 1933u, 1950u, 4999u, 5000u})
    {
        std::vector<char> inPlace = scrambled;
        UnscrambleBuffer(std::span<char>(inPlace).first(split));
        // The second piece passes its start as key position; without it the key would begin again
        // at byte 0. Splits of 0 and 5000 leave one piece empty.
        UnscrambleBuffer(std::span<char>(inPlace).subspan(split), split);
        EXPECT_EQ(inPlace, original) << split;

        std::vector<char> copied(scrambled.size());
        UnscrambleCopy(std::span<const char>(scrambled).first(split), copied.data());
        UnscrambleCopy(std::span<const char>(scrambled).subspan(split), copied.data() + split,
                       split);
        EXPECT_EQ(copied, original) << split;
    }
}
