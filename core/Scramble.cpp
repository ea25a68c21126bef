#include "core/Scramble.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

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

// Sixteen bytes at a time with the compiler's vector types (one vector
// instruction on x86-64 whatever the optimisation level).
using ByteVector = unsigned char __attribute__((vector_size(16)));

// Walks the bytes in runs that each meet the key from some index to its end,
// so no byte needs a modulo. `destination` may equal `source`.
template <typename Combine>
void ApplyKey(const char* source, char* destination, std::size_t length, std::size_t offset,
              Combine combine)
{
    std::size_t keyIndex = offset % kScrambleKeyLength;
    std::size_t done = 0;
    while (done < length)
    {
        const std::size_t run = std::min(length - done, kScrambleKeyLength - keyIndex);
        const unsigned char* key = kScrambleKey.data() + keyIndex;
        std::size_t i = 0;
        for (; i + sizeof(ByteVector) <= run; i += sizeof(ByteVector))
        {
            ByteVector bytes;
            ByteVector keys;
            std::memcpy(&bytes, source + done + i, sizeof bytes);
            std::memcpy(&keys, key + i, sizeof keys);
            bytes = combine(bytes, keys);
            std::memcpy(destination + done + i, &bytes, sizeof bytes);
        }
        for (; i < run; ++i)
            destination[done + i] =
                static_cast<char>(combine(static_cast<unsigned char>(source[done + i]), key[i]));
        done += run;
        keyIndex = 0;
    }
}

// Works on single bytes and on byte vectors alike, wrapping modulo 256.
struct AddKey
{
    template <typename T> T operator()(T bytes, T keys) const { return bytes + keys; }
    unsigned char operator()(unsigned char byte, unsigned char key) const
    {
        return static_cast<unsigned char>(byte + key);
    }
};

struct SubtractKey
{
    template <typename T> T operator()(T bytes, T keys) const { return bytes - keys; }
    unsigned char operator()(unsigned char byte, unsigned char key) const
    {
        return static_cast<unsigned char>(byte - key);
    }
};

} // namespace

unsigned char ScrambleKeyByte(std::size_t index)
{
    return kScrambleKey[index % kScrambleKeyLength];
}

void ScrambleBuffer(std::span<char> buffer, std::size_t offset)
{
    ApplyKey(buffer.data(), buffer.data(), buffer.size(), offset, AddKey{});
}

void UnscrambleBuffer(std::span<char> buffer, std::size_t offset)
{
    ApplyKey(buffer.data(), buffer.data(), buffer.size(), offset, SubtractKey{});
}

void UnscrambleCopy(std::span<const char> source, char* destination, std::size_t offset)
{
    ApplyKey(source.data(), destination, source.size(), offset, SubtractKey{});
}
