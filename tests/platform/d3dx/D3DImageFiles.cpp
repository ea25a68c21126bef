/*
 * Builds complete image files as byte strings, so tests can feed them to a loader without files on
 * disk. TGA, BMP and DDS are laid down field by field through small little-endian writers, while
 * PNG and JPEG pixels go to stb_image_write and the more unusual PNG variants to libspng. Colours
 * arrive as ARGB values with the top row first, and each builder reorders channels and rows to
 * suit its format. The builders share no state between calls, and a libspng error status passed to
 * Require becomes an exception.
 */
#include "D3DImageFiles.h"

#include <spng.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace
{

// Keeps just the low 8 bits, so callers can pass a shifted value without masking it first.
void PutByte(std::string& out, DWORD value)
{
    out.push_back(static_cast<char>(value & 0xFF));
}

// Low byte first, as TGA, BMP and DDS expect: 0x1234 is written as 34 12. PutDword builds on the
// same order.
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

// Takes the colour from its low end, which gives B, G, R and then A: 0x80FF4000 becomes 00 40 FF
// 80, or 00 40 FF without alpha.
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

// stb_image_write wants R, G, B, A, so the shifts start at red (16) and finish with alpha (24),
// unlike PutColour.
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

// Output callback for stb_image_write. The encoder may deliver a file in several pieces, so this
// must append to the string behind `context` and not replace it.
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
    // The low four bits of this byte give the number of alpha bits per pixel. The origin bits stay
    // 0, which means bottom-left, so TgaFile has to write its last row first.
    PutByte(out, bitsPerPixel == 32 ? 8 : 0);
    return out;
}

std::string TgaFile(UINT width, UINT height, const Colours& colours, bool withAlpha)
{
    std::string out = TgaHeader(kTgaTrueColour, width, height, withAlpha ? 32 : 24);
    // The test reads `row` before the decrement, so the loop runs from height - 1 down to 0 and
    // stops without the unsigned counter being used after it wraps. A height of 0 writes no rows.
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
    // BMP rows are rounded up to whole 4-byte units. Three 24-bit pixels take 72 bits, and (72 +
    // 31) / 32 = 3 units, or 12 bytes a row.
    const UINT pixelBytes = (width * bitCount + 31) / 32 * 4 * height;
    std::string out = "BM";
    PutDword(out, pixelOffset + pixelBytes);
    PutDword(out, 0);
    PutDword(out, pixelOffset);
    PutDword(out, 40);
    PutDword(out, width);
    // A positive height marks the rows as bottom-up, which BmpFile relies on.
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
    // Offset 54 puts the pixels straight after the 14-byte file header and the 40-byte information
    // header, with no palette between them.
    std::string out = BmpHeader(width, height, 24, 54);
    for (UINT row = height; row-- > 0;)
    {
        for (UINT column = 0; column < width; ++column)
        {
            PutColour(out, colours[row * width + column], false);
        }
        // Pads to the row size that BmpHeader counted. A width of 3 has 9 colour bytes in a
        // 12-byte row, so 3 zeros follow; a width of 4 needs none.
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

std::string JpegFile(UINT width, UINT height, const Colours& colours, int quality)
{
    std::string out;
    const std::vector<unsigned char> rgba = RgbaBytes(colours);
    // The pixels still have four components, but JPEG has no alpha channel and the encoder ignores
    // the fourth.
    stbi_write_jpg_to_func(AppendTo, &out, static_cast<int>(width), static_cast<int>(height), 4,
                           rgba.data(), quality);
    return out;
}

namespace
{

struct SpngFree
{
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

// libspng returns 0 for success. Other codes throw, with `what` naming the step that failed.
void Require(int status, const char* what)
{
    if (status != 0)
    {
        throw std::runtime_error(std::string(what) + ": " + spng_strerror(status));
    }
}

// `text` holds the zTXt chunk's text until the image is encoded.
void SetChunks(spng_ctx* context, const SpngImage& image, std::string& text)
{
    if (!image.palette.empty())
    {
        spng_plte palette{};
        // Three bytes make an entry, and the integer division drops an incomplete one at the end:
        // 7 bytes give 2 entries.
        palette.n_entries = static_cast<uint32_t>(image.palette.size() / 3);
        for (uint32_t entry = 0; entry < palette.n_entries; ++entry)
        {
            palette.entries[entry].red = static_cast<uint8_t>(image.palette[entry * 3]);
            palette.entries[entry].green = static_cast<uint8_t>(image.palette[entry * 3 + 1]);
            palette.entries[entry].blue = static_cast<uint8_t>(image.palette[entry * 3 + 2]);
        }
        Require(spng_set_plte(context, &palette), "palette");
    }
    if (!image.paletteAlpha.empty() || !image.transparentColour.empty())
    {
        spng_trns transparency{};
        // Palette alpha, grey and RGB transparency sit in separate fields of one struct, and the
        // colour type in the header decides which of them libspng writes. The header must
        // therefore be set before this runs.
        transparency.n_type3_entries = static_cast<uint32_t>(image.paletteAlpha.size());
        std::memcpy(transparency.type3_alpha, image.paletteAlpha.data(), image.paletteAlpha.size());
        const std::vector<WORD>& colour = image.transparentColour;
        if (colour.size() == 1)
        {
            transparency.gray = colour[0];
        }
        else if (colour.size() == 3)
        {
            transparency.red = colour[0];
            transparency.green = colour[1];
            transparency.blue = colour[2];
        }
        Require(spng_set_trns(context, &transparency), "tRNS");
    }
    if (!image.compressedText.empty())
    {
        // The chunk takes a mutable character pointer, which the const image can't supply, so it
        // points into the caller's copy.
        text = image.compressedText;
        spng_text chunk{};
        std::strcpy(chunk.keyword, "Comment");
        chunk.type = SPNG_ZTXT;
        chunk.length = text.size();
        chunk.text = text.data();
        Require(spng_set_text(context, &chunk, 1), "zTXt");
    }
}

} // namespace

std::string SpngFile(const SpngImage& image)
{
    const std::unique_ptr<spng_ctx, SpngFree> context(spng_ctx_new(SPNG_CTX_ENCODER));
    // Makes libspng collect the output in its own memory, where spng_get_png_buffer finds it after
    // encoding.
    spng_set_option(context.get(), SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr header{};
    header.width = image.width;
    header.height = image.height;
    header.bit_depth = image.bitDepth;
    header.color_type = image.colourType;
    header.interlace_method = image.interlaced ? SPNG_INTERLACE_ADAM7 : SPNG_INTERLACE_NONE;
    Require(spng_set_ihdr(context.get(), &header), "IHDR");
    std::string text;
    SetChunks(context.get(), image, text);
    std::string pixels = image.pixels;
    // SPNG_FMT_PNG means the pixels already have the layout given by the header, so no conversion
    // takes place. The finalize flag also writes the closing chunk, without which the file would
    // be incomplete.
    Require(spng_encode_image(context.get(), pixels.data(), pixels.size(), SPNG_FMT_PNG,
                              SPNG_ENCODE_FINALIZE),
            "encode");
    std::size_t size = 0;
    int error = 0;
    void* buffer = spng_get_png_buffer(context.get(), &size, &error);
    // Checked before the copy below, because a failed call yields no buffer to read.
    Require(error, "buffer");
    std::string file(static_cast<const char*>(buffer), size);
    // The caller owns the buffer that libspng hands out and must release it with free; by now
    // `file` has its own copy.
    std::free(buffer);
    return file;
}

// A linear congruential generator whose unsigned arithmetic wraps by definition, so a seed gives
// the same bytes on each run. Bits 16 to 23 are used because the lowest bits of such a generator
// repeat quickly. Seed 1 starts with state 1103527590, or 0x41C67EA6, and so with byte 0xC6.
std::string NoiseBytes(std::size_t count, UINT seed)
{
    std::string bytes(count, '\0');
    UINT state = seed;
    for (char& byte : bytes)
    {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 16);
    }
    return bytes;
}

// The masks apply to a little-endian 32-bit pixel, which matches the B, G, R, A order of
// BgraBytes.
DdsPixelFormat DdsArgb()
{
    return {kDdsRgb | kDdsAlphaPixels, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000};
}

DdsPixelFormat DdsXrgb()
{
    return {kDdsRgb, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0};
}

// Direct3D gives its FourCC formats the character code as their enum value, so the cast is enough
// and the masks stay 0.
DdsPixelFormat DdsFourCC(D3DFORMAT format)
{
    return {kDdsFourCC, static_cast<DWORD>(format), 0, 0, 0, 0, 0};
}

std::string DdsFile(UINT width, UINT height, UINT mipCount, const DdsPixelFormat& format,
                    DWORD caps2, const std::string& data)
{
    constexpr DWORD kCapsMipCount = 0x20000;
    std::string out = "DDS ";
    // The size excludes the 4-byte magic: 7 values (28 bytes), 44 reserved bytes, 8 pixel format
    // values (32) and 5 closing values (20) make 124. Adding or removing a field would shift
    // `data` away from offset 128.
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
