#pragma once
// Small image files built in memory for the D3DX texture tests. Colours are
// 32-bit ARGB values, listed row by row from the top.

#include "platform/d3d9/D3D9Types.h"

#include <string>
#include <vector>

using Colours = std::vector<D3DCOLOR>;

inline constexpr BYTE kTgaColourMapped = 1;
inline constexpr BYTE kTgaTrueColour = 2;
inline constexpr BYTE kTgaTrueColourRle = 10;

// The 18-byte TGA header with no image id; a colour map when `mapLength` is
// not 0.
std::string TgaHeader(BYTE imageType, UINT width, UINT height, BYTE bitsPerPixel,
                      UINT mapLength = 0, BYTE mapBits = 0);

// Uncompressed true-colour TGA, 32-bit (with alpha) or 24-bit, stored
// bottom-up as most TGA files are.
std::string TgaFile(UINT width, UINT height, const Colours& colours, bool withAlpha);

// The 54-byte header of a BMP file (file header and 40-byte information
// header) with no compression.
std::string BmpHeader(UINT width, UINT height, WORD bitCount, DWORD pixelOffset);

// Uncompressed 24-bit BMP, stored bottom-up with padded rows.
std::string BmpFile(UINT width, UINT height, const Colours& colours);

// PNG with alpha and JPEG (quality 100 unless given), written by
// stb_image_write.
std::string PngFile(UINT width, UINT height, const Colours& colours);
std::string JpegFile(UINT width, UINT height, const Colours& colours, int quality = 100);

// A PNG written by libspng from pixels stored as the PNG stores them: rows of
// `bitDepth`-bit samples packed without padding (16-bit samples in host
// order). A palette (R, G, B bytes an entry) for colour type 3, palette alpha
// values or a transparent colour (`transparentColour`, one 16-bit sample a
// channel) for a tRNS chunk, and a zTXt chunk when `compressedText` is not
// empty.
struct SpngImage
{
    UINT width = 1;
    UINT height = 1;
    BYTE colourType = 6;
    BYTE bitDepth = 8;
    bool interlaced = false;
    std::string pixels;
    std::string palette;
    std::string paletteAlpha;
    std::vector<WORD> transparentColour;
    std::string compressedText;
};

std::string SpngFile(const SpngImage& image);

// Bytes that change from one to the next, deterministically.
std::string NoiseBytes(std::size_t count, UINT seed = 1);

struct DdsPixelFormat
{
    DWORD flags = 0;
    DWORD fourCC = 0;
    DWORD bitCount = 0;
    DWORD redMask = 0;
    DWORD greenMask = 0;
    DWORD blueMask = 0;
    DWORD alphaMask = 0;
};

inline constexpr DWORD kDdsFourCC = 0x4;
inline constexpr DWORD kDdsRgb = 0x40;
inline constexpr DWORD kDdsAlphaPixels = 0x1;
inline constexpr DWORD kDdsCubeMapAllFaces = 0x200 | 0xFC00;

DdsPixelFormat DdsArgb();
DdsPixelFormat DdsXrgb();
DdsPixelFormat DdsFourCC(D3DFORMAT format);

// A DDS file: the 128-byte header, then `data` as given. `mipCount` 0
// leaves the mip count flag clear.
std::string DdsFile(UINT width, UINT height, UINT mipCount, const DdsPixelFormat& format,
                    DWORD caps2, const std::string& data);

// The bytes of 32-bit ARGB colours as stored in memory (B, G, R, A).
std::string BgraBytes(const Colours& colours);
