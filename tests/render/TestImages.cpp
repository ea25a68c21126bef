/*
 * Builds single-colour TGA, JPEG and DDS files in memory. TGA and DDS are put together field by
 * field through the little-endian helpers, so the order of the calls is the file layout; the JPEG
 * is encoded by stb_image_write.
 */
#include "tests/render/TestImages.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <vector>

namespace
{

// The low `count` bytes (at most 4) of the value, little-endian.
void AppendBytes(std::string& out, std::uint32_t value, int count)
{
    // Takes the lowest byte first, so 124 in 4 bytes is 7C 00 00 00. A count above 4 would shift
    // by 32 bits or more, which C++ leaves undefined.
    for (int i = 0; i < count; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void AppendZeros(std::string& out, int count)
{
    out.append(static_cast<std::size_t>(count), '\0');
}

void AppendPixels(std::string& out, int width, int height, std::uint32_t argb)
{
    for (int i = 0; i < width * height; ++i)
        AppendBytes(out, argb, 4); // B, G, R, A
}

// stb hands over the file in chunks, with `context` being the string, so this must append and not
// assign.
void AppendToString(void* context, void* data, int size)
{
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
}

} // namespace

// An 18-byte header comes before 4 bytes a pixel, so a 2 by 2 image takes 34 bytes. Width and
// height are stored in 16 bits, so neither may go past 65,535.
std::string MakeTga(int width, int height, std::uint32_t argb)
{
    std::string out;
    AppendZeros(out, 2);    // no image id, no colour map
    AppendBytes(out, 2, 1); // uncompressed true colour
    AppendZeros(out, 5);    // colour map first index, length and entry size
    AppendZeros(out, 4);    // origin
    AppendBytes(out, static_cast<std::uint32_t>(width), 2);
    AppendBytes(out, static_cast<std::uint32_t>(height), 2);
    AppendBytes(out, 32, 1);   // bits per pixel
    AppendBytes(out, 0x28, 1); // top-left origin, 8 alpha bits
    AppendPixels(out, width, height, argb);
    return out;
}

std::string MakeJpeg(int width, int height, std::uint32_t rgb)
{
    std::vector<unsigned char> pixels;
    for (int i = 0; i < width * height; ++i)
    {
        // stb wants red, green, blue, the reverse of the colour order in the other two formats.
        // JPEG is lossy, so a decoded pixel may differ slightly from `rgb`.
        pixels.push_back(static_cast<unsigned char>((rgb >> 16) & 0xFF));
        pixels.push_back(static_cast<unsigned char>((rgb >> 8) & 0xFF));
        pixels.push_back(static_cast<unsigned char>(rgb & 0xFF));
    }
    std::string out;
    stbi_write_jpg_to_func(AppendToString, &out, width, height, 3, pixels.data(), 90);
    return out;
}

std::string MakeDds(int width, int height, std::uint32_t argb, bool cube)
{
    constexpr std::uint32_t kCaps = 0x1, kHeight = 0x2, kWidth = 0x4, kPixelFormat = 0x1000;
    constexpr std::uint32_t kRgb = 0x40, kAlphaPixels = 0x1;
    constexpr std::uint32_t kTexture = 0x1000, kComplex = 0x8;
    constexpr std::uint32_t kCubeMap = 0x200, kAllFaces = 0xFC00;
    std::string out = "DDS ";
    AppendBytes(out, 124, 4);
    AppendBytes(out, kCaps | kHeight | kWidth | kPixelFormat, 4);
    AppendBytes(out, static_cast<std::uint32_t>(height), 4);
    AppendBytes(out, static_cast<std::uint32_t>(width), 4);
    AppendBytes(out, static_cast<std::uint32_t>(width * 4), 4); // pitch
    AppendBytes(out, 0, 4);                                     // depth
    AppendBytes(out, 1, 4);                                     // mip levels
    AppendZeros(out, 4 * 11);                                   // reserved
    AppendBytes(out, 32, 4);                                    // pixel format size
    AppendBytes(out, kRgb | kAlphaPixels, 4);
    AppendBytes(out, 0, 4); // no FOURCC
    AppendBytes(out, 32, 4);
    // The red, green, blue and alpha masks match the byte order AppendPixels writes.
    AppendBytes(out, 0x00FF0000, 4);
    AppendBytes(out, 0x0000FF00, 4);
    AppendBytes(out, 0x000000FF, 4);
    AppendBytes(out, 0xFF000000, 4);
    AppendBytes(out, kTexture | (cube ? kComplex : 0), 4);
    AppendBytes(out, cube ? kCubeMap | kAllFaces : 0, 4);
    AppendZeros(out, 4 * 3); // caps 3 and 4, reserved
    // The faces follow one another with no header between them, so a 1 by 1 cube is 128 + 6 * 4 =
    // 152 bytes.
    for (int face = 0; face < (cube ? 6 : 1); ++face)
        AppendPixels(out, width, height, argb);
    return out;
}
