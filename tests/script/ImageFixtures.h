#pragma once
// The first bytes of image files of each kind that the image-size reader
// understands, built for a given size. Pixel data is left out: the reader
// needs the header only.

#include <cstdint>
#include <string>

std::string DdsImage(std::uint32_t width, std::uint32_t height);
std::string PngImage(std::uint32_t width, std::uint32_t height);
// A baseline JPEG whose frame header follows an APP0 and a Huffman-table segment.
std::string JpegImage(std::uint16_t width, std::uint16_t height, std::uint8_t frameMarker = 0xC0);
// A Windows bitmap; a negative height marks a top-down one.
std::string BmpImage(std::int32_t width, std::int32_t height);
// A bitmap with the old 12-byte core header.
std::string CoreBmpImage(std::uint16_t width, std::uint16_t height);
std::string TgaImage(std::uint16_t width, std::uint16_t height, std::uint8_t imageType = 2);
