#pragma once
// The pixel size of an image file in memory, read from its header alone:
// DDS, PNG, JPEG, BMP and TGA (TGA has no signature, so it is tried last).

#include <cstddef>
#include <cstdint>

struct ImageSize
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// False when the bytes are no image of these kinds or give a zero size.
bool ReadImageSize(const char* data, std::size_t length, ImageSize& size);
