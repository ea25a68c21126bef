// Textures hold exactly what the decoders themselves make of a file, and mip
// levels exactly the 2 x 2 averages of the level above.

#include "D3DImageFiles.h"
#include "tests/support/ComRef.h"

#include "platform/d3d9/D3DCubeTexture.h"
#include "platform/d3d9/D3DDevice.h"
#include "platform/d3d9/D3DTexture.h"
#include "platform/d3dx/D3DX9Tex.h"
#include "platform/d3dx/D3DXPngDecoder.h"

#include <gtest/gtest.h>
#include <spng.h>
#include <turbojpeg.h>

#include <cstdint>
#include <cstring>

namespace
{

// Used as the mip filter. The filter that fits the image to the top level is D3DX_DEFAULT.
constexpr DWORD kTriangleDither = D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER;

class D3DXTextureDecodeTest : public ::testing::Test
{
protected:
    // The fixture is built anew for each test, so the device and its count of live resources start
    // afresh.
    ComRef<D3DDevice> device{CreateTestDevice()};

    // One `size` stands for both width and height: D3DX_DEFAULT takes the file's size rounded up
    // to powers of two, D3DX_DEFAULT_NONPOW2 takes it unchanged. D3DX_DEFAULT as `mipLevels` asks
    // for the full chain, and a `colorKey` of 0 turns keying off.
    HRESULT Load(const std::string& file, ComRef<IDirect3DTexture9>& texture, UINT size,
                 UINT mipLevels, D3DFORMAT format = D3DFMT_UNKNOWN, D3DCOLOR colorKey = 0,
                 D3DXIMAGE_INFO* info = nullptr)
    {
        return D3DXCreateTextureFromFileInMemoryEx(
            device.Get(), file.data(), static_cast<UINT>(file.size()), size, size, mipLevels, 0,
            format, D3DPOOL_MANAGED, D3DX_DEFAULT, kTriangleDither, colorKey, info, nullptr,
            texture.Out());
    }
};

// Lists the pixels row by row from y = 0, the order in which the decoder helpers below list
// theirs, so whole levels compare with ==.
Colours LevelPixels(const D3DPixelBuffer& buffer)
{
    Colours colours;
    for (UINT y = 0; y < buffer.Height(); ++y)
    {
        for (UINT x = 0; x < buffer.Width(); ++x)
        {
            colours.push_back(buffer.Pixel(x, y));
        }
    }
    return colours;
}

Colours LevelPixels(IDirect3DTexture9* texture, UINT level)
{
    return LevelPixels(D3DTexture::From(texture)->Level(level));
}

// libspng's own reading of a PNG: 8-bit RGBA with transparency applied.
Colours SpngPixels(const std::string& file)
{
    spng_ctx* context = spng_ctx_new(0);
    spng_set_png_buffer(context, file.data(), file.size());
    std::size_t size = 0;
    // The output size depends on the requested format and has to be known before the buffer is
    // made.
    spng_decoded_image_size(context, SPNG_FMT_RGBA8, &size);
    std::string rgba(size, '\0');
    const int status =
        spng_decode_image(context, rgba.data(), rgba.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
    spng_ctx_free(context);
    EXPECT_EQ(status, 0) << spng_strerror(status);
    Colours colours;
    // Turns R, G, B, A bytes into a D3DCOLOR with alpha on top: 10 20 30 FF becomes 0xFF102030.
    for (std::size_t offset = 0; offset + 4 <= rgba.size(); offset += 4)
    {
        // The mask undoes sign extension. Where char is signed, a byte of 0x80 would otherwise set
        // all the higher bits and spoil the other channels.
        const auto byte = [&](std::size_t at) { return static_cast<D3DCOLOR>(rgba[at] & 0xFF); };
        colours.push_back(byte(offset + 3) << 24 | byte(offset) << 16 | byte(offset + 1) << 8 |
                          byte(offset + 2));
    }
    return colours;
}

// libjpeg-turbo's own reading of a JPEG as B, G, R, A bytes.
Colours TurboJpegPixels(const std::string& file, UINT width, UINT height)
{
    // B, G, R, A bytes in memory are a 0xAARRGGBB value on a little-endian machine, so the decoder
    // can write straight into the colours. The pitch of 0 below means rows without padding.
    Colours colours(static_cast<std::size_t>(width) * height);
    tjhandle decompressor = tjInitDecompress();
    const int status =
        tjDecompress2(decompressor, reinterpret_cast<const unsigned char*>(file.data()),
                      file.size(), reinterpret_cast<unsigned char*>(colours.data()),
                      static_cast<int>(width), 0, static_cast<int>(height), TJPF_BGRA, 0);
    tjDestroy(decompressor);
    EXPECT_EQ(status, 0);
    return colours;
}

// Copies as many bytes as NoiseBytes returns, so this relies on getting no more than four per
// colour.
Colours NoiseColours(std::size_t count, UINT seed)
{
    const std::string bytes = NoiseBytes(count * 4, seed);
    Colours colours(count);
    std::memcpy(colours.data(), bytes.data(), bytes.size());
    return colours;
}

// Works on its own copy. It gives the expected pixels where a file or texture format carries no
// alpha.
Colours Opaque(Colours colours)
{
    for (D3DCOLOR& colour : colours)
    {
        colour |= 0xFF000000;
    }
    return colours;
}

// Averages each 8-bit channel by itself, rounding to nearest with halves going up: 1, 2, 2 and 2
// give (7 + 2) / 4 = 2. Four times 255 gives back 255, so no channel spills into the next.
D3DCOLOR Average(D3DCOLOR a, D3DCOLOR b, D3DCOLOR c, D3DCOLOR d)
{
    D3DCOLOR average = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const UINT sum = ((a >> shift) & 0xFF) + ((b >> shift) & 0xFF) + ((c >> shift) & 0xFF) +
                         ((d >> shift) & 0xFF);
        average |= ((sum + 2) / 4) << shift;
    }
    return average;
}

// Each level of a power-of-two texture against the 2 x 2 averages of the
// level above it, worked out here pixel by pixel from `top`.
void ExpectMipChain(IDirect3DTexture9* texture, Colours expected)
{
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    UINT width = desc.Width;
    UINT height = desc.Height;
    // A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_EQ(texture->GetLevelCount(), D3DFullMipCount(width, height));
    for (UINT level = 0; level < texture->GetLevelCount(); ++level)
    {
        ASSERT_EQ(LevelPixels(texture, level), expected) << "level " << level;
        const UINT nextWidth = std::max(1u, width / 2);
        const UINT nextHeight = std::max(1u, height / 2);
        // Clamping covers levels that are one pixel wide or high. In a 1-wide level x = 1 reads x
        // = 0 again, so the average is that of two pixels, each counted twice.
        const auto at = [&](UINT x, UINT y)
        { return expected[std::min(y, height - 1) * width + std::min(x, width - 1)]; };
        Colours next;
        for (UINT y = 0; y < nextHeight; ++y)
        {
            for (UINT x = 0; x < nextWidth; ++x)
            {
                next.push_back(Average(at(2 * x, 2 * y), at(2 * x + 1, 2 * y), at(2 * x, 2 * y + 1),
                                       at(2 * x + 1, 2 * y + 1)));
            }
        }
        // `at` refers to `expected`, `width` and `height` by reference, so they may change only
        // after the whole next level is built.
        expected = next;
        width = nextWidth;
        height = nextHeight;
    }
}

// PNG rows are padded to whole bytes: 7 pixels of 2 bits are 14 bits, and (14 + 7) / 8 gives 2
// bytes.
std::size_t PngRowBytes(UINT width, UINT channels, UINT bitDepth)
{
    return (static_cast<std::size_t>(width) * channels * bitDepth + 7) / 8;
}

// `fileFormat` is the format the image info should report for the file.
struct PngCase
{
    const char* name;
    SpngImage image;
    D3DFORMAT fileFormat;
};

// The colour types are PNG's own: 0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6 RGBA. `channels`
// must agree with the type, since it sets how many noise bytes a row gets. The pixel count doubles
// as the noise seed.
SpngImage PngImage(UINT width, UINT height, BYTE colourType, BYTE bitDepth, UINT channels,
                   bool interlaced = false)
{
    SpngImage image;
    image.width = width;
    image.height = height;
    image.colourType = colourType;
    image.bitDepth = bitDepth;
    image.interlaced = interlaced;
    image.pixels = NoiseBytes(PngRowBytes(width, channels, bitDepth) * height, width * height);
    return image;
}

// TransparencyChunksTakeEffect picks cases 8 and 9 by index, and the palette below goes to case 7,
// so new cases belong at the end.
std::vector<PngCase> PngCases()
{
    std::vector<PngCase> cases = {
        {"rgba", PngImage(16, 8, 6, 8, 4), D3DFMT_A8R8G8B8},
        {"rgb", PngImage(13, 7, 2, 8, 3), D3DFMT_X8R8G8B8},
        {"rgb interlaced", PngImage(13, 7, 2, 8, 3, true), D3DFMT_X8R8G8B8},
        {"rgba 16-bit interlaced", PngImage(9, 9, 6, 16, 4, true), D3DFMT_A8R8G8B8},
        {"rgb 16-bit", PngImage(5, 3, 2, 16, 3), D3DFMT_X8R8G8B8},
        {"grey", PngImage(11, 5, 0, 8, 1), D3DFMT_L8},
        {"grey and alpha", PngImage(6, 6, 4, 8, 2), D3DFMT_A8L8},
        {"palette 2-bit", PngImage(7, 3, 3, 2, 1), D3DFMT_X8R8G8B8},
    };
    // Four RGB entries, so every 2-bit index in the noise has a colour.
    cases[7].image.palette = NoiseBytes(4 * 3, 7);

    PngCase keyedRgb{"rgb with a transparent colour", PngImage(8, 4, 2, 8, 3), D3DFMT_X8R8G8B8};
    const std::string& rgb = keyedRgb.image.pixels;
    // Bytes 3 to 5 are the second pixel, whose colour becomes the transparent one.
    keyedRgb.image.transparentColour = {static_cast<BYTE>(rgb[3]), static_cast<BYTE>(rgb[4]),
                                        static_cast<BYTE>(rgb[5])};
    cases.push_back(keyedRgb);

    PngCase keyedGrey{"grey 4-bit with a transparent level", PngImage(10, 2, 0, 4, 1), D3DFMT_L8};
    // PNG packs the leftmost pixel into the high bits, so this is the grey level of the first
    // pixel.
    keyedGrey.image.transparentColour = {static_cast<WORD>((keyedGrey.image.pixels[0] >> 4) & 0xF)};
    cases.push_back(keyedGrey);

    PngCase palette{"palette with alpha", PngImage(12, 4, 3, 8, 1), D3DFMT_A8R8G8B8};
    for (char& index : palette.image.pixels)
    {
        // Keeps the indices within the 16 palette entries given below.
        index = static_cast<char>(index & 0x0F);
    }
    palette.image.palette = NoiseBytes(16 * 3, 3);
    palette.image.paletteAlpha = NoiseBytes(16, 4);
    cases.push_back(palette);
    return cases;
}

} // namespace

TEST_F(D3DXTextureDecodeTest, PngPixelsAreLibspngsOwn)
{
    for (const PngCase& c : PngCases())
    {
        const std::string file = SpngFile(c.image);
        ComRef<IDirect3DTexture9> texture;
        D3DXIMAGE_INFO info{};
        ASSERT_EQ(Load(file, texture, D3DX_DEFAULT_NONPOW2, 1, D3DFMT_UNKNOWN, 0, &info), D3D_OK)
            << c.name;
        EXPECT_EQ(info.ImageFileFormat, D3DXIFF_PNG);
        EXPECT_EQ(info.Format, c.fileFormat) << c.name;
        EXPECT_EQ(info.Width, c.image.width);
        // Both sides read the same file, so the noise itself need not be known here.
        EXPECT_EQ(LevelPixels(texture.Get(), 0), SpngPixels(file)) << c.name;
    }
}

TEST_F(D3DXTextureDecodeTest, TransparencyChunksTakeEffect)
{
    // The cases above compare with libspng; these make sure the tRNS chunks
    // did something.
    const std::vector<PngCase> cases = PngCases();
    const Colours keyedRgb = SpngPixels(SpngFile(cases[8].image));
    // Pixel 1 lent its colour to the key. Pixel 0 must differ from it and stay opaque.
    EXPECT_EQ(keyedRgb[1] >> 24, 0u);
    EXPECT_EQ(keyedRgb[0] >> 24, 0xFFu);
    const Colours keyedGrey = SpngPixels(SpngFile(cases[9].image));
    // Pixel 0 supplied the transparent level.
    EXPECT_EQ(keyedGrey[0] >> 24, 0u);
}

TEST_F(D3DXTextureDecodeTest, JpegPixelsAreLibjpegTurbosOwn)
{
    struct Case
    {
        UINT width;
        UINT height;
        int quality;
    };
    // Quality 90 and below subsample the colour.
    const Case cases[] = {{16, 16, 100}, {13, 7, 90}, {64, 32, 75}, {1, 1, 100}};
    for (const Case& c : cases)
    {
        // JPEG is lossy, so the decoded pixels are compared with the other decoder's reading of
        // the file and not with the noise that went in.
        const std::string file = JpegFile(
            c.width, c.height, Opaque(NoiseColours(c.width * c.height, c.width)), c.quality);
        ComRef<IDirect3DTexture9> texture;
        ASSERT_EQ(Load(file, texture, D3DX_DEFAULT_NONPOW2, 1), D3D_OK) << c.width;
        EXPECT_EQ(LevelPixels(texture.Get(), 0), TurboJpegPixels(file, c.width, c.height))
            << c.width << " x " << c.height;
    }
}

TEST_F(D3DXTextureDecodeTest, TgaAndBmpPixelsAreTheFilesOwn)
{
    const Colours noise = NoiseColours(7 * 5, 9);
    std::string grey = TgaHeader(3, 5, 2, 8);
    grey += std::string("\x10\x20\x30\x40\x50\x60\x70\x80\x90\xA0", 10);
    struct Case
    {
        std::string file;
        UINT width;
        Colours expected;
    };
    // The second and third files carry no alpha, so their pixels must come out opaque. In the grey
    // file each byte fills all three colour channels, and the second stored row, from 0x60, comes
    // out on top.
    const Case cases[] = {
        {TgaFile(7, 5, noise, true), 7, noise},
        {TgaFile(7, 5, noise, false), 7, Opaque(noise)},
        {BmpFile(7, 5, noise), 7, Opaque(noise)},
        // Stored bottom-up.
        {grey,
         5,
         {0xFF606060, 0xFF707070, 0xFF808080, 0xFF909090, 0xFFA0A0A0, 0xFF101010, 0xFF202020,
          0xFF303030, 0xFF404040, 0xFF505050}},
    };
    for (const Case& c : cases)
    {
        ComRef<IDirect3DTexture9> texture;
        ASSERT_EQ(Load(c.file, texture, D3DX_DEFAULT_NONPOW2, 1), D3D_OK) << c.width;
        EXPECT_EQ(LevelPixels(texture.Get(), 0), c.expected) << c.width;
    }
}

TEST_F(D3DXTextureDecodeTest, MipLevelsAreTwoByTwoAveragesOfTheLevelAbove)
{
    // 64 x 16 reaches a height of 1 at 4 x 1 and then goes on halving its width, while the 1 x 8
    // column halves only its height. Both reach the clamping in ExpectMipChain.
    const Colours wide = NoiseColours(64 * 16, 11);
    const Colours column = NoiseColours(1 * 8, 12);
    const std::string png = SpngFile(PngImage(32, 32, 6, 8, 4));
    const std::string jpeg = JpegFile(32, 16, Opaque(NoiseColours(32 * 16, 13)), 90);
    struct Case
    {
        std::string file;
        Colours top;
    };
    const Case cases[] = {
        {TgaFile(64, 16, wide, true), wide},
        {TgaFile(1, 8, column, true), column},
        {png, SpngPixels(png)},
        {jpeg, TurboJpegPixels(jpeg, 32, 16)},
    };
    for (const Case& c : cases)
    {
        ComRef<IDirect3DTexture9> texture;
        // All sizes here are powers of two, so D3DX_DEFAULT keeps them and the top level can be
        // compared without resampling.
        ASSERT_EQ(Load(c.file, texture, D3DX_DEFAULT, D3DX_DEFAULT), D3D_OK);
        ExpectMipChain(texture.Get(), c.top);
    }
}

TEST_F(D3DXTextureDecodeTest, OddSizedLevelsAreBoxFiltered)
{
    // 6 x 6 halves to 3 x 3 by 2 x 2 averages; 3 x 3 becomes 1 x 1 by
    // averaging all nine pixels.
    Colours colours(36, 0xFF0A0A0A);
    // One brighter corner pixel in an even field. It can affect only the first pixel of the levels
    // below.
    colours[0] = 0xFF2E2E2E;
    ComRef<IDirect3DTexture9> texture;
    ASSERT_EQ(Load(TgaFile(6, 6, colours, true), texture, D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT),
              D3D_OK);
    // The sizes are 6, 3 and 1, as halves round down.
    ASSERT_EQ(texture->GetLevelCount(), 3u);
    // (0x2E + 3 * 0x0A + 2) / 4 = 0x13.
    EXPECT_EQ(LevelPixels(texture.Get(), 1)[0], 0xFF131313u);
    // (0x13 + 8 * 0x0A + 4) / 9 = 0x0B.
    EXPECT_EQ(LevelPixels(texture.Get(), 2)[0], 0xFF0B0B0Bu);
}

TEST_F(D3DXTextureDecodeTest, KeyedPixelsAreAveragedAsTransparentBlack)
{
    // The first pixel has the key colour. Once it is zeroed, the 1 x 1 level is 0xBF306090: alpha
    // is (3 * 255 + 2) / 4 = 191, and the key's magenta does not bleed into the colour.
    const Colours colours = {0xFFFF00FF, 0xFF4080C0, 0xFF4080C0, 0xFF4080C0};
    ComRef<IDirect3DTexture9> texture;
    // The file has no alpha, so its pixels read as opaque and match the key, whose alpha is 0xFF.
    ASSERT_EQ(Load(TgaFile(2, 2, colours, false), texture, D3DX_DEFAULT, D3DX_DEFAULT,
                   D3DFMT_UNKNOWN, 0xFFFF00FF),
              D3D_OK);
    ExpectMipChain(texture.Get(), {0, 0xFF4080C0, 0xFF4080C0, 0xFF4080C0});
}

TEST_F(D3DXTextureDecodeTest, XrgbTexturesAreOpaqueAtEveryLevel)
{
    const std::string png = SpngFile(PngImage(8, 8, 6, 8, 4));
    ComRef<IDirect3DTexture9> texture;
    ASSERT_EQ(Load(png, texture, D3DX_DEFAULT, D3DX_DEFAULT, D3DFMT_X8R8G8B8), D3D_OK);
    // The file's alpha is noise, so alpha must be set to 0xFF before the levels are averaged or
    // compared.
    ExpectMipChain(texture.Get(), Opaque(SpngPixels(png)));
}

TEST_F(D3DXTextureDecodeTest, ImagesOfOtherSizesAreDecodedThenResampled)
{
    // 3 x 2 grows to 4 x 2: each pixel takes the one its left edge falls on.
    const Colours colours = {0xFF000000, 0xFF101010, 0xFF202020,
                             0xFF303030, 0xFF404040, 0xFF505050};
    const std::string png = SpngFile(
        [&]
        {
            SpngImage image = PngImage(3, 2, 6, 8, 4);
            // Replaces the noise with the known colours; the PNG wants them in R, G, B, A order.
            image.pixels.clear();
            for (D3DCOLOR colour : colours)
            {
                image.pixels += {static_cast<char>(colour >> 16), static_cast<char>(colour >> 8),
                                 static_cast<char>(colour), static_cast<char>(colour >> 24)};
            }
            return image;
        }());
    ComRef<IDirect3DTexture9> texture;
    ASSERT_EQ(Load(png, texture, D3DX_DEFAULT, 1), D3D_OK);
    // Column x of 4 reads source column x * 3 / 4, rounded down: 0, 0, 1, 2. The height of 2 is
    // already a power of two and stays.
    EXPECT_EQ(LevelPixels(texture.Get(), 0),
              (Colours{0xFF000000, 0xFF000000, 0xFF101010, 0xFF202020, 0xFF303030, 0xFF303030,
                       0xFF404040, 0xFF505050}));
}

TEST_F(D3DXTextureDecodeTest, CubeFacesFromAPlainImageMatchTheDecoder)
{
    const std::string png = SpngFile(PngImage(8, 8, 6, 8, 4));
    ComRef<IDirect3DCubeTexture9> cube;
    ASSERT_EQ(D3DXCreateCubeTextureFromFileInMemory(device.Get(), png.data(),
                                                    static_cast<UINT>(png.size()), cube.Out()),
              D3D_OK);
    D3DCubeTexture* standIn = D3DCubeTexture::From(cube.Get());
    // 8 x 8, 4 x 4, 2 x 2 and 1 x 1.
    ASSERT_EQ(cube->GetLevelCount(), 4u);
    for (UINT face = 0; face < 6; ++face)
    {
        // The D3DCUBEMAP_FACES values run from 0 for positive x to 5 for negative z, so the index
        // converts directly.
        const auto name = static_cast<D3DCUBEMAP_FACES>(face);
        EXPECT_EQ(LevelPixels(standIn->Level(name, 0)), SpngPixels(png)) << face;
        for (UINT level = 1; level < 4; ++level)
        {
            // Lower levels are checked only for being alike on all six faces; their averages are
            // not worked out here.
            EXPECT_EQ(LevelPixels(standIn->Level(name, level)),
                      LevelPixels(standIn->Level(D3DCUBEMAP_FACE_POSITIVE_X, level)))
                << face << " " << level;
        }
    }
}

namespace
{

// The offset of the first chunk of `type` in a PNG (its length field).
std::size_t ChunkAt(const std::string& png, const std::string& type)
{
    // Skips the 8-byte signature. A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte
    // CRC, hence steps of 12 plus the length. If the type is absent, the result is a place where
    // no chunk header fits, so callers must ask for one that exists.
    std::size_t offset = 8;
    while (offset + 8 <= png.size() && png.compare(offset + 4, 4, type) != 0)
    {
        const auto byte = [&](std::size_t at) { return static_cast<std::size_t>(png[at] & 0xFF); };
        offset += 12 + (byte(offset) << 24 | byte(offset + 1) << 16 | byte(offset + 2) << 8 |
                        byte(offset + 3));
    }
    return offset;
}

// Reads the big-endian length at `chunk`. It counts the data alone, without type or CRC.
std::size_t ChunkLength(const std::string& png, std::size_t chunk)
{
    std::size_t length = 0;
    for (std::size_t at = chunk; at < chunk + 4; ++at)
    {
        length = length << 8 | static_cast<std::size_t>(png[at] & 0xFF);
    }
    return length;
}

void BreakCrc(std::string& png, const std::string& type)
{
    const std::size_t chunk = ChunkAt(png, type);
    // The CRC follows the length, type and data. Flipping bits in its first byte leaves the data
    // intact, so the checksum is all that is wrong.
    png[chunk + 8 + ChunkLength(png, chunk)] ^= 0x55;
}

// The bitwise form of the CRC-32 that PNG uses, lowest bit first, starting from all ones and
// inverted at the end.
std::uint32_t Crc32(const std::string& bytes)
{
    std::uint32_t crc = 0xFFFFFFFF;
    for (char byte : bytes)
    {
        crc ^= static_cast<std::uint8_t>(byte);
        for (int bit = 0; bit < 8; ++bit)
        {
            // `0u - (crc & 1u)` is all ones when the low bit is set and zero otherwise, so the
            // polynomial is applied without a branch.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

void PutBigEndian(std::string& bytes, std::size_t at, std::uint32_t value)
{
    for (int index = 0; index < 4; ++index)
    {
        // The highest byte goes first: 4096 is written as 00 00 10 00.
        bytes[at + index] = static_cast<char>(value >> (24 - 8 * index));
    }
}

// The PNG with the size in its header changed, its CRC made right again.
std::string Resized(std::string png, std::uint32_t width, std::uint32_t height)
{
    // IHDR is the first chunk: its type is at 12, width at 16, height at 20 and CRC at 29. The CRC
    // covers the type and 13 data bytes, 17 in all, so it must be computed after both sizes are in
    // place.
    PutBigEndian(png, 16, width);
    PutBigEndian(png, 20, height);
    PutBigEndian(png, 29, Crc32(png.substr(12, 17)));
    return png;
}

} // namespace

TEST_F(D3DXTextureDecodeTest, PngChecksumsAreHandledAsLibspngDoes)
{
    SpngImage image = PngImage(8, 8, 6, 8, 4);
    image.compressedText = "a note";
    const std::string clean = SpngFile(image);
    std::string badPixels = clean;
    BreakCrc(badPixels, "IDAT");
    std::string badNote = clean;
    BreakCrc(badNote, "zTXt");

    ComRef<IDirect3DTexture9> texture;
    // IDAT is a critical chunk, so a bad CRC there fails the load. zTXt is ancillary and may be
    // dropped, leaving the pixels as in the clean file.
    EXPECT_EQ(Load(badPixels, texture, D3DX_DEFAULT, 1), D3DXERR_INVALIDDATA);
    EXPECT_EQ(texture.Get(), nullptr);
    ASSERT_EQ(Load(badNote, texture, D3DX_DEFAULT, 1), D3D_OK);
    EXPECT_EQ(LevelPixels(texture.Get(), 0), SpngPixels(clean));
}

TEST_F(D3DXTextureDecodeTest, HostilePngsAreRefusedBeforeTheyInflate)
{
    // Text that inflates to more than a chunk may hold.
    SpngImage bomb = PngImage(4, 4, 6, 8, 4);
    bomb.compressedText = std::string(kD3DXPngChunkBytes + 1, 'a');
    const std::string textBomb = SpngFile(bomb);
    // A run of one letter packs very tightly. With the file this small, its own size is no ground
    // for refusal; the inflated text is.
    ASSERT_LT(textBomb.size(), 64u * 1024u);
    // A header promising far more pixels than the image data can inflate to.
    const std::string small = SpngFile(PngImage(16, 16, 6, 8, 4));
    // The header claims 64 MiB of RGBA while the data holds 16 rows of 65 bytes. The corrected CRC
    // means the refusal cannot come from a checksum.
    const std::string tooBig = Resized(small, 4096, 4096);
    D3DXIMAGE_INFO info{};
    // Reading the info needs just the header, so it succeeds and reports the claimed size.
    ASSERT_EQ(
        D3DXGetImageInfoFromFileInMemory(tooBig.data(), static_cast<UINT>(tooBig.size()), &info),
        D3D_OK);
    EXPECT_EQ(info.Width, 4096u);
    for (const std::string& file : {textBomb, tooBig})
    {
        ComRef<IDirect3DTexture9> texture;
        EXPECT_EQ(Load(file, texture, D3DX_DEFAULT, D3DX_DEFAULT), D3DXERR_INVALIDDATA)
            << file.size();
        EXPECT_EQ(texture.Get(), nullptr);
    }
    // A refused load must not leave a texture behind on the device. This has to be counted before
    // the successful load below.
    EXPECT_EQ(device->LiveResourceCount(D3DPOOL_MANAGED), 0u);

    // Text well within the limit is no reason to refuse an image.
    SpngImage noted = PngImage(4, 4, 6, 8, 4);
    // 1 MiB of text, which must stay below kD3DXPngChunkBytes for the load to succeed.
    noted.compressedText = std::string(std::size_t{1} << 20, 'a');
    ComRef<IDirect3DTexture9> texture;
    EXPECT_EQ(Load(SpngFile(noted), texture, D3DX_DEFAULT, D3DX_DEFAULT), D3D_OK);
}
