#pragma once
// Reads a fuzz input front to back. Reads past the end give zeros, so every
// decoding step has a defined result whatever the input's length.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

class FuzzInput
{
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool AtEnd() const { return m_position == m_size; }

    std::uint8_t Byte() { return AtEnd() ? 0 : m_data[m_position++]; }

    // One of `count` choices (1 <= count <= 65536): one byte, or two for more than 256.
    std::size_t Choice(std::size_t count)
    {
        if (count <= 0x100)
            return Byte() % count;
        return Raw<std::uint16_t>() % count;
    }

    // The next sizeof(T) bytes as they are in memory, zero-filled at the end.
    template <class T> T Raw()
    {
        unsigned char bytes[sizeof(T)] = {};
        const std::size_t count = std::min(sizeof(T), m_size - m_position);
        std::memcpy(bytes, m_data + m_position, count);
        m_position += count;
        T value;
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }

    // Up to `count` bytes, fewer at the end.
    std::string Bytes(std::size_t count)
    {
        count = std::min(count, m_size - m_position);
        const std::string bytes(reinterpret_cast<const char*>(m_data + m_position), count);
        m_position += count;
        return bytes;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
};
