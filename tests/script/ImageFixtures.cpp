/*
 * Builds small images as byte strings in memory. The PNG, JPEG, BMP and TGA builders share one
 * helper, which makes a grey picture and passes it to an stb writer whose callback gathers the
 * output in a string. The DDS builder writes its header by hand and stops there.
 */
#include "tests/script/ImageFixtures.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <vector>

namespace
{

constexpr int kChannels = 3;

// Shifts out the lowest byte first whatever the host's byte order, so 0x1007 becomes 07 10 00 00.
void AppendLittleEndian(std::string& bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// stb may call this several times for one image, so each piece is appended; context is the string
// in Encode.
void AppendToString(void* context, void* data, int size)
{
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
}

std::vector<unsigned char> GreyPixels(int width, int height)
{
    return std::vector<unsigned char>(static_cast<std::size_t>(width * height * kChannels), 128);
}

using Writer = int (*)(stbi_write_func*, void*, int, int, int, const void*);

std::string Encode(Writer write, int width, int height)
{
    const std::vector<unsigned char> pixels = GreyPixels(width, height);
    std::string bytes;
    write(AppendToString, &bytes, width, height, kChannels, pixels.data());
    return bytes;
}

// Fits the PNG writer to Writer; a row stride of 0 tells stb that the rows are tightly packed.
int WritePng(stbi_write_func* out, void* context, int width, int height, int channels,
             const void* pixels)
{
    return stbi_write_png_to_func(out, context, width, height, channels, pixels, 0);
}

int WriteJpeg(stbi_write_func* out, void* context, int width, int height, int channels,
              const void* pixels)
{
    return stbi_write_jpg_to_func(out, context, width, height, channels, pixels, 90);
}

} // namespace

std::string DdsImage(std::uint32_t width, std::uint32_t height)
{
    std::string bytes = "DDS ";
    AppendLittleEndian(bytes, 124);    // header size
    AppendLittleEndian(bytes, 0x1007); // caps, height, width, pixel format
    AppendLittleEndian(bytes, height);
    AppendLittleEndian(bytes, width);
    // The five fields so far take 20 bytes; zeros fill the gap up to the pixel format at offset
    // 76.
    bytes.resize(76, '\0');
    AppendLittleEndian(bytes, 32);  // pixel format size
    AppendLittleEndian(bytes, 0x4); // four-character code
    bytes += "DXT1";
    bytes.resize(128, '\0');
    return bytes;
}

std::string PngImage(int width, int height)
{
    return Encode(WritePng, width, height);
}

std::string JpegImage(int width, int height)
{
    return Encode(WriteJpeg, width, height);
}

std::string BmpImage(int width, int height)
{
    return Encode(stbi_write_bmp_to_func, width, height);
}

std::string TgaImage(int width, int height)
{
    return Encode(stbi_write_tga_to_func, width, height);
}
