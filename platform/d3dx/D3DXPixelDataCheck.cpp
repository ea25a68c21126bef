/*
 * Weighs the pixel data a TGA, BMP or PNG header promises against the bytes present, before
 * anything is decoded. The checks read their fields through HeaderFields and compute sizes in 64
 * bits. For run-length TGA and for PNG the comparison uses the best possible compression, so
 * passing does not prove that the file decodes. None of them tests the file signature; the caller
 * has to know the format.
 */
#include "platform/d3dx/D3DXPixelDataCheck.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace
{

constexpr std::uint64_t kTgaHeaderBytes = 18;
constexpr std::uint64_t kTgaRunPixels = 128;
constexpr std::uint64_t kBmpFileHeaderBytes = 14;
constexpr DWORD kBmpCoreHeaderBytes = 12;
constexpr std::size_t kPngFirstChunk = 8;
// A PNG chunk's length, type and CRC.
constexpr std::size_t kPngChunkFrameBytes = 12;
constexpr DWORD kPngImageDataType = 0x49444154; // "IDAT"
constexpr DWORD kPngEndType = 0x49454E44;       // "IEND"
constexpr std::size_t kPngWidthAt = 16;
constexpr std::size_t kPngHeightAt = 20;
constexpr std::size_t kPngBitDepthAt = 24;
constexpr std::size_t kPngColourTypeAt = 25;

// Little-endian header fields; bytes beyond the data read as 0.
class HeaderFields
{
public:
    HeaderFields(const BYTE* data, std::size_t size) : m_data(data), m_size(size) {}

    DWORD Byte(std::size_t offset) const { return offset < m_size ? m_data[offset] : 0; }
    DWORD Word(std::size_t offset) const { return Byte(offset) | (Byte(offset + 1) << 8); }
    DWORD Dword(std::size_t offset) const { return Word(offset) | (Word(offset + 2) << 16); }
    DWORD BigEndianDword(std::size_t offset) const
    {
        return (Byte(offset) << 24) | (Byte(offset + 1) << 16) | (Byte(offset + 2) << 8) |
               Byte(offset + 3);
    }

private:
    const BYTE* m_data;
    std::size_t m_size;
};

// Rounds up to whole bytes: 15 bits take 2.
std::uint64_t BytesPerValue(DWORD bits)
{
    return (bits + 7) / 8;
}

bool IsBmpBitCount(DWORD bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Whether `available` bytes hold `count` units of `unitBytes`, without overflow.
bool Holds(std::uint64_t available, std::uint64_t unitBytes, std::uint64_t count)
{
    // Divides because unitBytes * count could wrap: 10 bytes hold 10 / 4 = 2 units of 4, so a
    // count of 3 fails.
    return unitBytes == 0 || count <= available / unitBytes;
}

DWORD PngSamplesPerPixel(DWORD colourType)
{
    switch (colourType)
    {
    case 2:
        return 3;
    case 4:
        return 2;
    case 6:
        return 4;
    // Grey (0) and palette (3) images store one sample; unknown types also land here, which gives
    // the smallest estimate.
    default:
        return 1;
    }
}

// The bytes of the IDAT chunks, as far as they lie within the data.
std::uint64_t PngImageDataBytes(const HeaderFields& chunks, std::size_t size)
{
    std::uint64_t total = 0;
    std::size_t offset = kPngFirstChunk;
    // The first test keeps size - offset from wrapping.
    while (offset <= size && size - offset >= kPngChunkFrameBytes)
    {
        const std::size_t available = size - offset - kPngChunkFrameBytes;
        // Clamped to the bytes present, so offset cannot pass the end. In 100 bytes, a chunk at 8
        // that claims 5000 counts as 80, and the walk stops at 100.
        const std::size_t length = std::min<std::size_t>(chunks.BigEndianDword(offset), available);
        const DWORD type = chunks.BigEndianDword(offset + 4);
        if (type == kPngEndType)
            break;
        if (type == kPngImageDataType)
            total += length;
        offset += kPngChunkFrameBytes + length;
    }
    return total;
}

} // namespace

bool D3DXTgaHoldsItsPixels(const BYTE* data, std::size_t size)
{
    const HeaderFields header(data, size);
    const bool mapped = header.Byte(1) == 1;
    const bool runLength = header.Byte(2) >= 8;
    const std::uint64_t mapBytes =
        mapped ? header.Word(3) + header.Word(5) * BytesPerValue(header.Byte(7)) : 0;
    const std::uint64_t pixels = std::uint64_t{header.Word(12)} * header.Word(14);
    const std::uint64_t valueBytes = BytesPerValue(header.Byte(16));
    // At best, a run-length packet covers 128 pixels with one count byte and one value: 300 pixels
    // of 24 bits need at least 3 packets of 4 bytes, 12 in all.
    const std::uint64_t pixelBytes =
        runLength ? (pixels + kTgaRunPixels - 1) / kTgaRunPixels * (1 + valueBytes)
                  : pixels * valueBytes;
    return size >= kTgaHeaderBytes + header.Byte(0) + mapBytes + pixelBytes;
}

bool D3DXBmpHoldsItsPixels(const BYTE* data, std::size_t size)
{
    const HeaderFields header(data, size);
    const DWORD pixelOffset = header.Dword(10);
    const DWORD infoBytes = header.Dword(14);
    const bool core = infoBytes == kBmpCoreHeaderBytes;
    const std::uint64_t width = core ? header.Word(18) : header.Dword(18);
    // A negative height marks rows stored top down, so the sign is kept here and dropped for the
    // row count. In 64 bits even the lowest 32-bit value has an absolute value.
    const std::int64_t height =
        core ? header.Word(20) : static_cast<std::int32_t>(header.Dword(22));
    const DWORD bitCount = header.Word(core ? 24 : 28);
    // Pixels may not start inside the headers or past the end; the latter also keeps size -
    // pixelOffset below from wrapping.
    if (!IsBmpBitCount(bitCount) || pixelOffset < kBmpFileHeaderBytes + infoBytes ||
        pixelOffset > size)
    {
        return false;
    }
    // BMP rows are padded to 4 bytes: 10 pixels of 24 bits are 240 bits, stored in 32 bytes.
    const std::uint64_t rowBytes = (width * bitCount + 31) / 32 * 4;
    return Holds(size - pixelOffset, rowBytes, static_cast<std::uint64_t>(std::llabs(height)));
}

bool D3DXPngCanHoldItsPixels(const BYTE* data, std::size_t size)
{
    const HeaderFields header(data, size);
    const std::uint64_t bitsPerPixel = std::uint64_t{header.Byte(kPngBitDepthAt)} *
                                       PngSamplesPerPixel(header.Byte(kPngColourTypeAt));
    // Samples are packed within a row, so 10 pixels of 1 bit take 2 bytes. The filter byte before
    // each row is left out, which keeps the estimate low.
    const std::uint64_t rowBytes = (header.BigEndianDword(kPngWidthAt) * bitsPerPixel + 7) / 8;
    const std::uint64_t mostPixelBytes =
        PngImageDataBytes(header, size) * kD3DXDeflateMostBytesPerByte +
        (kD3DXDeflateMostBytesPerByte - 1);
    return Holds(mostPixelBytes, rowBytes, header.BigEndianDword(kPngHeightAt));
}
