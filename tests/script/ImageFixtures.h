#pragma once
// Small image files of each kind that scripts ask the size of, built in
// memory.

#include <cstdint>
#include <string>

// A DXT1 DDS header; the reader of sizes needs no pixel data.
std::string DdsImage(std::uint32_t width, std::uint32_t height);
std::string PngImage(int width, int height);
std::string JpegImage(int width, int height);
std::string BmpImage(int width, int height);
std::string TgaImage(int width, int height);
