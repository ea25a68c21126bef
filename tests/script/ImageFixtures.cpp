#include "tests/script/ImageFixtures.h"

namespace
{

void AppendLittleEndian(std::string& bytes, std::uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void AppendBigEndian(std::string& bytes, std::uint32_t value, int count)
{
    for (int i = count - 1; i >= 0; --i)
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

} // namespace

std::string DdsImage(std::uint32_t width, std::uint32_t height)
{
    std::string bytes = "DDS ";
    AppendLittleEndian(bytes, 124, 4); // header size
    AppendLittleEndian(bytes, 0x1007, 4);
    AppendLittleEndian(bytes, height, 4);
    AppendLittleEndian(bytes, width, 4);
    bytes.resize(128, '\0');
    return bytes;
}

std::string PngImage(std::uint32_t width, std::uint32_t height)
{
    std::string bytes = "\x89PNG\r\n\x1A\n";
    AppendBigEndian(bytes, 13, 4);
    bytes += "IHDR";
    AppendBigEndian(bytes, width, 4);
    AppendBigEndian(bytes, height, 4);
    bytes += std::string("\x08\x06\x00\x00\x00", 5);
    AppendBigEndian(bytes, 0, 4); // checksum, not checked
    return bytes;
}

std::string JpegImage(std::uint16_t width, std::uint16_t height, std::uint8_t frameMarker)
{
    std::string bytes = "\xFF\xD8";
    bytes += "\xFF\xE0";
    AppendBigEndian(bytes, 16, 2);
    bytes += std::string("JFIF\0\x01\x01\x00\x00\x01\x00\x01\x00\x00", 14);
    bytes += "\xFF\xC4";
    AppendBigEndian(bytes, 5, 2);
    bytes += std::string("\x00\x10\x20", 3);
    bytes += "\xFF";
    bytes += static_cast<char>(frameMarker);
    AppendBigEndian(bytes, 11, 2);
    bytes += '\x08';
    AppendBigEndian(bytes, height, 2);
    AppendBigEndian(bytes, width, 2);
    bytes += std::string("\x01\x01\x11\x00", 4);
    return bytes;
}

std::string BmpImage(std::int32_t width, std::int32_t height)
{
    std::string bytes = "BM";
    AppendLittleEndian(bytes, 54, 4); // file size
    AppendLittleEndian(bytes, 0, 4);
    AppendLittleEndian(bytes, 54, 4); // pixel offset
    AppendLittleEndian(bytes, 40, 4); // info header size
    AppendLittleEndian(bytes, static_cast<std::uint32_t>(width), 4);
    AppendLittleEndian(bytes, static_cast<std::uint32_t>(height), 4);
    AppendLittleEndian(bytes, 1, 2);
    AppendLittleEndian(bytes, 24, 2);
    bytes.resize(54, '\0');
    return bytes;
}

std::string CoreBmpImage(std::uint16_t width, std::uint16_t height)
{
    std::string bytes = "BM";
    AppendLittleEndian(bytes, 26, 4);
    AppendLittleEndian(bytes, 0, 4);
    AppendLittleEndian(bytes, 26, 4);
    AppendLittleEndian(bytes, 12, 4); // core header size
    AppendLittleEndian(bytes, width, 2);
    AppendLittleEndian(bytes, height, 2);
    AppendLittleEndian(bytes, 1, 2);
    AppendLittleEndian(bytes, 24, 2);
    return bytes;
}

std::string TgaImage(std::uint16_t width, std::uint16_t height, std::uint8_t imageType)
{
    std::string bytes(3, '\0');
    bytes[2] = static_cast<char>(imageType);
    bytes.resize(12, '\0');
    AppendLittleEndian(bytes, width, 2);
    AppendLittleEndian(bytes, height, 2);
    bytes += '\x20'; // 32 bits per pixel
    bytes += '\x08';
    return bytes;
}
