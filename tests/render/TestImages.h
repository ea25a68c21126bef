#pragma once
// Small image files built in memory for the texture tests.

#include <cstdint>
#include <string>

// An uncompressed 32-bit TGA of one ARGB colour.
std::string MakeTga(int width, int height, std::uint32_t argb);
// A baseline JPEG of one RGB colour.
std::string MakeJpeg(int width, int height, std::uint32_t rgb);
// An uncompressed A8R8G8B8 DDS with one mip level; six faces when `cube`.
std::string MakeDds(int width, int height, std::uint32_t argb, bool cube);
