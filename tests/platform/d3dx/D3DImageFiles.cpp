#include "D3DImageFiles.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace
{

void PutByte(std::string& out, DWORD value)
{
    out.push_back(static_cast<char>(value & 0xFF));
}

void PutWord(std::string& out, DWORD value)
{
    PutByte(out, value);
    PutByte(out, value >> 8);
}

void PutDword(std::string& out, DWORD value)
{
    PutWord(out, value);
    PutWord(out, value >> 16);
}

void PutColour(std::string& out, D3DCOLOR colour, bool withAlpha)
{
    PutByte(out, colour);
    PutByte(out, colour >> 8);
    PutByte(out, colour >> 16);
    if (withAlpha)
    {
        PutByte(out, colour >> 24);
    }
}

std::vector<unsigned char> RgbaBytes(const Colours& colours)
{
    std::vector<unsigned char> bytes;
    for (D3DCOLOR colour : colours)
    {
        bytes.push_back(static_cast<unsigned char>(colour >> 16));
        bytes.push_back(static_cast<unsigned char>(colour >> 8));
        bytes.push_back(static_cast<unsigned char>(colour));
        bytes.push_back(static_cast<unsigned char>(colour >> 24));
    }
    return bytes;
}

void AppendTo(void* context, void* data, int size)
{
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
}

} // namespace

std::string TgaHeader(BYTE imageType, UINT width, UINT height, BYTE bitsPerPixel, UINT mapLength,
                      BYTE mapBits)
{
    std::string out;
    PutByte(out, 0);
    PutByte(out, mapLength > 0 ? 1 : 0);
    PutByte(out, imageType);
    PutWord(out, 0);
    PutWord(out, mapLength);
    PutByte(out, mapBits);
    PutWord(out, 0);
    PutWord(out, 0);
    PutWord(out, width);
    PutWord(out, height);
    PutByte(out, bitsPerPixel);
    PutByte(out, bitsPerPixel == 32 ? 8 : 0);
    return out;
}

std::string TgaFile(UINT width, UINT height, const Colours& colours, bool withAlpha)
{
    std::string out = TgaHeader(kTgaTrueColour, width, height, withAlpha ? 32 : 24);
    for (UINT row = height; row-- > 0;)
    {
        for (UINT column = 0; column < width; ++column)
        {
            PutColour(out, colours[row * width + column], withAlpha);
        }
    }
    return out;
}

std::string BmpHeader(UINT width, UINT height, WORD bitCount, DWORD pixelOffset)
{
    const UINT pixelBytes = (width * bitCount + 31) / 32 * 4 * height;
    std::string out = "BM";
    PutDword(out, pixelOffset + pixelBytes);
    PutDword(out, 0);
    PutDword(out, pixelOffset);
    PutDword(out, 40);
    PutDword(out, width);
    PutDword(out, height);
    PutWord(out, 1);
    PutWord(out, bitCount);
    PutDword(out, 0);
    PutDword(out, pixelBytes);
    PutDword(out, 2835);
    PutDword(out, 2835);
    PutDword(out, 0);
    PutDword(out, 0);
    return out;
}

std::string BmpFile(UINT width, UINT height, const Colours& colours)
{
    const UINT rowBytes = (width * 3 + 3) / 4 * 4;
    std::string out = BmpHeader(width, height, 24, 54);
    for (UINT row = height; row-- > 0;)
    {
        for (UINT column = 0; column < width; ++column)
        {
            PutColour(out, colours[row * width + column], false);
        }
        out.append(rowBytes - width * 3, '\0');
    }
    return out;
}

std::string PngFile(UINT width, UINT height, const Colours& colours)
{
    std::string out;
    const std::vector<unsigned char> rgba = RgbaBytes(colours);
    stbi_write_png_to_func(AppendTo, &out, static_cast<int>(width), static_cast<int>(height), 4,
                           rgba.data(), static_cast<int>(width * 4));
    return out;
}

std::string JpegFile(UINT width, UINT height, const Colours& colours)
{
    std::string out;
    const std::vector<unsigned char> rgba = RgbaBytes(colours);
    stbi_write_jpg_to_func(AppendTo, &out, static_cast<int>(width), static_cast<int>(height), 4,
                           rgba.data(), 100);
    return out;
}

DdsPixelFormat DdsArgb()
{
    return {kDdsRgb | kDdsAlphaPixels, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000};
}

DdsPixelFormat DdsXrgb()
{
    return {kDdsRgb, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0};
}

DdsPixelFormat DdsFourCC(D3DFORMAT format)
{
    return {kDdsFourCC, static_cast<DWORD>(format), 0, 0, 0, 0, 0};
}

std::string DdsFile(UINT width, UINT height, UINT mipCount, const DdsPixelFormat& format,
                    DWORD caps2, const std::string& data)
{
    constexpr DWORD kCapsMipCount = 0x20000;
    std::string out = "DDS ";
    PutDword(out, 124);
    PutDword(out, 0x1007 | (mipCount > 0 ? kCapsMipCount : 0));
    PutDword(out, height);
    PutDword(out, width);
    PutDword(out, 0);
    PutDword(out, 0);
    PutDword(out, mipCount);
    out.append(44, '\0');
    PutDword(out, 32);
    PutDword(out, format.flags);
    PutDword(out, format.fourCC);
    PutDword(out, format.bitCount);
    PutDword(out, format.redMask);
    PutDword(out, format.greenMask);
    PutDword(out, format.blueMask);
    PutDword(out, format.alphaMask);
    PutDword(out, 0x1000);
    PutDword(out, caps2);
    PutDword(out, 0);
    PutDword(out, 0);
    PutDword(out, 0);
    return out + data;
}

std::string BgraBytes(const Colours& colours)
{
    std::string out;
    for (D3DCOLOR colour : colours)
    {
        PutColour(out, colour, true);
    }
    return out;
}
