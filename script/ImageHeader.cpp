/*
 * Finds the pixel size of an image in memory by trying one header reader per format in turn.
 * ReadImageSize wraps the bytes in a ByteView, which neither copies nor owns them. The view's
 * number reads do no checking of their own, so a reader must first call Has, or a match that
 * implies it, for the bytes it takes. The caller's size is written only after a reader has
 * succeeded with two non-zero sides.
 */
#include "script/ImageHeader.h"

#include <cstring>
#include <string_view>

namespace
{

// Bounds-checked big- and little-endian reads over the file's bytes.
class ByteView
{
public:
    ByteView(const char* data, std::size_t length) : m_data(data), m_length(length) {}

    bool Has(std::size_t offset, std::size_t count) const
    {
        // Subtracting after the first test cannot wrap, whereas offset + count could: with 20
        // bytes, offset 18 and count 4 give 4 <= 2, so false.
        return offset <= m_length && count <= m_length - offset;
    }
    bool StartsWith(std::string_view bytes) const
    {
        return Has(0, bytes.size()) && std::memcmp(m_data, bytes.data(), bytes.size()) == 0;
    }
    bool Matches(std::size_t offset, std::string_view bytes) const
    {
        return Has(offset, bytes.size()) &&
               std::memcmp(m_data + offset, bytes.data(), bytes.size()) == 0;
    }
    // Precondition: the caller has checked the offset with Has. The cast keeps bytes above 127
    // from sign-extending when they are combined into a value.
    std::uint8_t Byte(std::size_t offset) const
    {
        return static_cast<std::uint8_t>(m_data[offset]);
    }
    std::uint32_t BigEndian(std::size_t offset, int count) const
    {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i)
            value = (value << 8) | Byte(offset + static_cast<std::size_t>(i));
        return value;
    }
    std::uint32_t LittleEndian(std::size_t offset, int count) const
    {
        std::uint32_t value = 0;
        // Goes from the last byte down, so the first byte ends up lowest: the bytes 0x80 0x02 give
        // 0x0280, which is 640.
        for (int i = count - 1; i >= 0; --i)
            value = (value << 8) | Byte(offset + static_cast<std::size_t>(i));
        return value;
    }

private:
    const char* m_data;
    std::size_t m_length;
};

constexpr std::size_t kDdsHeaderEnd = 128;
constexpr std::size_t kBmpInfoEnd = 26;
constexpr std::size_t kBmpCoreHeaderSize = 12;
constexpr std::size_t kTgaHeaderSize = 18;

bool ReadDds(const ByteView& bytes, ImageSize& size)
{
    if (!bytes.StartsWith("DDS ") || !bytes.Has(0, kDdsHeaderEnd) ||
        bytes.LittleEndian(4, 4) != 124)
        return false;
    size = {bytes.LittleEndian(16, 4), bytes.LittleEndian(12, 4)};
    return true;
}

bool ReadPng(const ByteView& bytes, ImageSize& size)
{
    if (!bytes.StartsWith("\x89PNG\r\n\x1A\n") || !bytes.Matches(12, "IHDR") || !bytes.Has(16, 8))
        return false;
    size = {bytes.BigEndian(16, 4), bytes.BigEndian(20, 4)};
    return true;
}

bool IsJpegFrameMarker(std::uint8_t marker)
{
    // 0xC4, 0xC8 and 0xCC lie within the frame range but start no frame header, so a size read
    // from them would be meaningless.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool IsStandaloneJpegMarker(std::uint8_t marker)
{
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8);
}

// Walks the marker segments up to the first frame header.
bool ReadJpeg(const ByteView& bytes, ImageSize& size)
{
    if (!bytes.StartsWith("\xFF\xD8"))
        return false;
    std::size_t offset = 2;
    while (bytes.Has(offset, 2) && bytes.Byte(offset) == 0xFF)
    {
        const std::uint8_t marker = bytes.Byte(offset + 1);
        if (marker == 0xFF)
        {
            // Extra 0xFF bytes may fill the space before a marker; moving by one lets the next
            // 0xFF count as the marker's start.
            ++offset;
            continue;
        }
        if (IsStandaloneJpegMarker(marker))
        {
            offset += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA || !bytes.Has(offset + 2, 2))
            return false;
        if (IsJpegFrameMarker(marker))
        {
            if (!bytes.Has(offset + 5, 4))
                return false;
            size = {bytes.BigEndian(offset + 7, 2), bytes.BigEndian(offset + 5, 2)};
            return true;
        }
        // The length counts its own two bytes but not the marker: a segment at 2 with length 16
        // leads to 20. Every path that continues moves forward, so the loop ends.
        offset += 2 + bytes.BigEndian(offset + 2, 2);
    }
    return false;
}

std::uint32_t Magnitude(std::int32_t value)
{
    // Negating as unsigned gives the lowest 32-bit value its magnitude, 2147483648, where signed
    // negation would overflow.
    return value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
}

// A negative height marks a top-down bitmap.
bool ReadBmp(const ByteView& bytes, ImageSize& size)
{
    if (!bytes.StartsWith("BM") || !bytes.Has(14, 4))
        return false;
    // The 12-byte core header holds 16-bit sides; with any other header size they are read as
    // signed 32-bit values.
    if (bytes.LittleEndian(14, 4) == kBmpCoreHeaderSize)
    {
        if (!bytes.Has(18, 4))
            return false;
        size = {bytes.LittleEndian(18, 2), bytes.LittleEndian(20, 2)};
        return true;
    }
    if (!bytes.Has(0, kBmpInfoEnd))
        return false;
    const auto width = static_cast<std::int32_t>(bytes.LittleEndian(18, 4));
    const auto height = static_cast<std::int32_t>(bytes.LittleEndian(22, 4));
    size = {Magnitude(width), Magnitude(height)};
    return true;
}

bool IsTgaImageType(std::uint8_t type)
{
    return type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11;
}

bool IsTgaPixelDepth(std::uint8_t depth)
{
    return depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
}

bool ReadTga(const ByteView& bytes, ImageSize& size)
{
    if (!bytes.Has(0, kTgaHeaderSize) || bytes.Byte(1) > 1 || !IsTgaImageType(bytes.Byte(2)) ||
        !IsTgaPixelDepth(bytes.Byte(16)))
        return false;
    size = {bytes.LittleEndian(12, 2), bytes.LittleEndian(14, 2)};
    return true;
}

} // namespace

bool ReadImageSize(const char* data, std::size_t length, ImageSize& size)
{
    if (data == nullptr)
        return false;
    const ByteView bytes(data, length);
    ImageSize found;
    // The first reader to succeed ends the search, so a zero side in its header fails the call
    // without trying later formats.
    const bool read = ReadDds(bytes, found) || ReadPng(bytes, found) || ReadJpeg(bytes, found) ||
                      ReadBmp(bytes, found) || ReadTga(bytes, found);
    if (!read || found.width == 0 || found.height == 0)
        return false;
    size = found;
    return true;
}
