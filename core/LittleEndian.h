#pragma once
// Little-endian encoding of the 32-bit fields of binary files, byte by byte
// whatever the host's byte order.

#include <bit>
#include <cstdint>
#include <vector>

inline std::int32_t DecodeInt32(const char* bytes)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return static_cast<std::int32_t>(value);
}

inline float DecodeFloat(const char* bytes)
{
    return std::bit_cast<float>(static_cast<std::uint32_t>(DecodeInt32(bytes)));
}

inline void AppendInt32(std::vector<char>& out, std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}
