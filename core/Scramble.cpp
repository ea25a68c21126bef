#include "core/Scramble.h"

#include <array>
#include <cstdint>

namespace
{

using ScrambleKey = std::array<unsigned char, kScrambleKeyLength>;

// Key byte n is bits 16..23 of the n+1-th state of the linear congruential
// generator state = state * 1103515245 + 12345 (mod 2^32), seeded with 0x1933.
constexpr ScrambleKey MakeScrambleKey()
{
    ScrambleKey key{};
    std::uint32_t state = 0x1933;
    for (unsigned char& byte : key)
    {
        state = state * 1103515245u + 12345u;
        byte = static_cast<unsigned char>(state >> 16);
    }
    return key;
}

constexpr ScrambleKey kScrambleKey = MakeScrambleKey();

} // namespace

unsigned char ScrambleKeyByte(std::size_t index)
{
    return kScrambleKey[index % kScrambleKeyLength];
}

void ScrambleBuffer(std::span<char> buffer)
{
    for (std::size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = static_cast<char>(static_cast<unsigned char>(buffer[i]) + ScrambleKeyByte(i));
}

void UnscrambleBuffer(std::span<char> buffer)
{
    for (std::size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = static_cast<char>(static_cast<unsigned char>(buffer[i]) - ScrambleKeyByte(i));
}
