/*
 * Builds small image files in memory, loads them through the D3DX texture functions on a test
 * device, and compares what comes back with values worked out by hand. The fixture supplies the
 * device and the load helpers; the tests then read pixels, level counts and formats straight from
 * the texture objects behind the Direct3D interfaces. Success cases cover placement, resizing, mip
 * levels, colour keys and cube faces. Failure cases check that the right error code is returned,
 * and several also check that no texture is handed out or left alive on the device. Image info and
 * texture creation are often tried on the same bytes, because a file can have a readable header
 * and still fail to load.
 */
#include "D3DImageFiles.h"
#include "tests/support/ComRef.h"

#include "platform/d3d9/D3DCubeTexture.h"
#include "platform/d3d9/D3DDevice.h"
#include "platform/d3d9/D3DPresentation.h"
#include "platform/d3d9/D3DTexture.h"
#include "platform/d3dx/D3DX9Tex.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

// D3DCOLOR packs its channels as 0xAARRGGBB, so three of these are opaque primaries and kHalfWhite
// is white with alpha 0x80 (128 of 255).
constexpr D3DCOLOR kRed = 0xFFFF0000;
constexpr D3DCOLOR kGreen = 0xFF00FF00;
constexpr D3DCOLOR kBlue = 0xFF0000FF;
constexpr D3DCOLOR kHalfWhite = 0x80FFFFFF;
constexpr DWORD kTriangleDither = D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER;

// Listed row by row from the top: red at (0,0), green at (1,0), blue at (0,1), half-transparent
// white at (1,1). With four different corners, a flipped or mirrored image cannot pass for the
// right one.
const Colours kQuad = {kRed, kGreen, kBlue, kHalfWhite};

// Google Test constructs a new fixture object for each test, so CreateTestDevice runs again for
// each of them.
class D3DXTextureTest : public ::testing::Test
{
protected:
    // As a fixture member the device is destroyed after the locals of the test body, so textures
    // held there in a ComRef go first. Tests that count live resources or change the caps work on
    // this device.
    ComRef<D3DDevice> device{CreateTestDevice()};

    // As the engine asks: default size and levels, format from the file.
    HRESULT Load(const std::string& file, ComRef<IDirect3DTexture9>& texture,
                 UINT mipLevels = D3DX_DEFAULT, D3DXIMAGE_INFO* info = nullptr,
                 UINT width = D3DX_DEFAULT, UINT height = D3DX_DEFAULT, D3DCOLOR colorKey = 0)
    {
        // The two filter arguments differ: D3DX_DEFAULT governs resizing to the texture size,
        // kTriangleDither governs making the smaller mip levels. A colour key of 0 turns keying
        // off, so plain loads leave black pixels alone. The palette pointer is null because no
        // test asks for palette output.
        return D3DXCreateTextureFromFileInMemoryEx(
            device.Get(), file.data(), static_cast<UINT>(file.size()), width, height, mipLevels, 0,
            D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, kTriangleDither, colorKey, info, nullptr,
            texture.Out());
    }

    // Uses the short form, which leaves size, levels, pool and filters to the function's own
    // defaults. It lets a test put the same bytes through the cube path after Load.
    HRESULT LoadCube(const std::string& file, ComRef<IDirect3DCubeTexture9>& cube)
    {
        return D3DXCreateCubeTextureFromFileInMemory(device.Get(), file.data(),
                                                     static_cast<UINT>(file.size()), cube.Out());
    }

    static D3DSURFACE_DESC Desc(IDirect3DTexture9* texture, UINT level = 0)
    {
        // Zeroed first, so a field that GetLevelDesc does not write reads as zero instead of stack
        // contents.
        D3DSURFACE_DESC desc{};
        texture->GetLevelDesc(level, &desc);
        return desc;
    }

    // Reads through the concrete D3DTexture without locking the level, so it also works in the
    // default pool test. The result is in D3DCOLOR order; for X8R8G8B8 textures the tests expect
    // alpha to read as FF.
    static D3DCOLOR Pixel(IDirect3DTexture9* texture, UINT level, UINT x, UINT y)
    {
        return D3DTexture::From(texture)->Level(level).Pixel(x, y);
    }
};

// Compares channel by channel, because a packed colour cannot be compared by subtraction: 0x410000
// and 0x400000 differ by 1 in red but by 65536 as numbers. The tolerance is inclusive and applies
// to alpha too.
bool Near(D3DCOLOR a, D3DCOLOR b, int tolerance)
{
    // Shifts 0, 8, 16 and 24 pick out blue, green, red and alpha.
    for (int shift = 0; shift < 32; shift += 8)
    {
        const int channelA = static_cast<int>((a >> shift) & 0xFF);
        const int channelB = static_cast<int>((b >> shift) & 0xFF);
        if (std::abs(channelA - channelB) > tolerance)
        {
            return false;
        }
    }
    return true;
}

Colours Uniform(UINT count, D3DCOLOR colour)
{
    // The parentheses matter: they ask for count copies of the colour, while braces would be read
    // as a list of two colours, as in kQuad.
    return Colours(count, colour);
}

// Opaque colours that change from pixel to pixel, so that compressed files
// are mostly pixel data.
Colours Noise(UINT count)
{
    Colours colours;
    for (UINT i = 0; i < count; ++i)
    {
        // The product wraps at 32 bits, which is well defined for unsigned values. Shifting right
        // by 8 leaves 24 bits of colour, so the OR sets alpha to FF without touching them. Pixel 0
        // is 0xFF000000 and pixel 1 is 0xFF9E3779.
        colours.push_back(0xFF000000 | ((i * 2654435761u) >> 8));
    }
    return colours;
}

// A JPEG Huffman table segment that lists 255 codes of every length, more
// than a table can hold.
std::string OverfullHuffmanTable()
{
    constexpr int kCodes = 16 * 255;
    // The segment length counts its own 2 bytes, the table id byte, the 16 counts and the symbols,
    // but not the marker: 2 + 1 + 16 + 4080 = 4099, or 0x1003. It is stored high byte first, as
    // 0x10 then 0x03.
    constexpr int kLength = 2 + 1 + 16 + kCodes;
    std::string segment = "\xFF\xC4";
    segment += static_cast<char>(kLength >> 8);
    segment += static_cast<char>(kLength & 0xFF);
    // The table class and id byte. It is appended as a char because appending the literal "\0"
    // would add nothing: it would be taken as an empty C string.
    segment += '\0';
    // One count for each code length from 1 to 16 bits, each 255. Length 1 already breaks the
    // table, since one bit can tell just two codes apart. The 4080 symbols that follow are really
    // there, so the segment is complete and the counts are what is wrong with it.
    segment += std::string(16, '\xFF');
    return segment + std::string(kCodes, '\0');
}

} // namespace

TEST_F(D3DXTextureTest, TgaPixelsArriveInTheirPlaces)
{
    ComRef<IDirect3DTexture9> texture;
    // 2x2 is already a power of two, so the default size causes no resampling and the pixels can
    // be compared exactly. ASSERT rather than EXPECT ends the test here on failure, before the
    // null texture is used.
    ASSERT_EQ(Load(TgaFile(2, 2, kQuad, true), texture), D3D_OK);
    const D3DSURFACE_DESC desc = Desc(texture.Get());
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(desc.Width, 2u);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(Pixel(texture.Get(), 0, 0, 0), kRed);
    EXPECT_EQ(Pixel(texture.Get(), 0, 1, 0), kGreen);
    EXPECT_EQ(Pixel(texture.Get(), 0, 0, 1), kBlue);
    EXPECT_EQ(Pixel(texture.Get(), 0, 1, 1), kHalfWhite);
    // Checks the raw layout apart from Pixel: A8R8G8B8 lies in memory as blue, green, red, alpha
    // on a little-endian machine, so a red pixel is 00 00 FF FF.
    const BYTE* bytes = D3DTexture::From(texture.Get())->Level(0).Data();
    EXPECT_EQ(bytes[0], 0x00);
    EXPECT_EQ(bytes[2], 0xFF);
    EXPECT_EQ(bytes[3], 0xFF);
}

// The four pixels of the 2x2 level average into the single pixel of level 1. Colours are averaged
// without weighting by alpha, so the half-transparent white counts as much as the opaque pixels.
TEST_F(D3DXTextureTest, MipLevelsAreBoxFiltered)
{
    ComRef<IDirect3DTexture9> texture;
    ASSERT_EQ(Load(TgaFile(2, 2, kQuad, true), texture), D3D_OK);
    ASSERT_EQ(texture->GetLevelCount(), 2u);
    // (FF+00+00+FF)/4 = 7F.8 rounds to 80; alpha (FF*3+80)/4 = DF.
    EXPECT_EQ(Pixel(texture.Get(), 1, 0, 0), 0xDF808080u);
}

TEST_F(D3DXTextureTest, SizesAreRoundedUpToPowersOfTwoByDefault)
{
    // One colour throughout, so resampling to another size must not change any pixel, and without
    // file alpha the result must be opaque.
    const std::string file = TgaFile(3, 5, Uniform(15, kGreen), false);
    struct Case
    {
        UINT width;
        UINT height;
        UINT expectedWidth;
        UINT expectedHeight;
    };
    // Default and 0 round each side up separately, 3 to 4 and 5 to 8. The NONPOW2 and FROM_FILE
    // values keep 3x5. An explicit size is taken as given, even when one side grows and the other
    // shrinks.
    const Case cases[] = {
        {D3DX_DEFAULT, D3DX_DEFAULT, 4, 8},
        {0, 0, 4, 8},
        {D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 3, 5},
        {D3DX_FROM_FILE, D3DX_FROM_FILE, 3, 5},
        {16, 2, 16, 2},
    };
    for (const Case& c : cases)
    {
        ComRef<IDirect3DTexture9> texture;
        D3DXIMAGE_INFO info{};
        ASSERT_EQ(Load(file, texture, D3DX_DEFAULT, &info, c.width, c.height), D3D_OK);
        const D3DSURFACE_DESC desc = Desc(texture.Get());
        EXPECT_EQ(desc.Width, c.expectedWidth) << c.width;
        EXPECT_EQ(desc.Height, c.expectedHeight) << c.height;
        // The chain follows the texture size, not the file size: 4x8 has four levels, 3x5 has
        // three (3x5, 1x2, 1x1) and 16x2 has five.
        EXPECT_EQ(texture->GetLevelCount(), D3DFullMipCount(c.expectedWidth, c.expectedHeight));
        // The info keeps describing the file, so it stays 3x5 even when the texture is 16x2.
        EXPECT_EQ(info.Width, 3u);
        EXPECT_EQ(info.Height, 5u);
        // The far corner shows that the whole level was filled, and the last level, which is 1x1,
        // that filtering ran to the end of the chain.
        EXPECT_EQ(Pixel(texture.Get(), 0, c.expectedWidth - 1, c.expectedHeight - 1), kGreen);
        EXPECT_EQ(Pixel(texture.Get(), texture->GetLevelCount() - 1, 0, 0), kGreen);
    }
}

TEST_F(D3DXTextureTest, MipLevelRequestsAreHonoured)
{
    const std::string file = TgaFile(8, 8, Uniform(64, kBlue), true);
    // An 8x8 image has four levels: 8, 4, 2 and 1. Default and 0 ask for all of them, and 9 is cut
    // down to 4. D3DX_FROM_FILE gives 1 because this file holds a single image.
    const std::pair<UINT, UINT> cases[] = {{D3DX_DEFAULT, 4},  {0, 4}, {1, 1}, {2, 2}, {9, 4},
                                           {D3DX_FROM_FILE, 1}};
    for (const auto& [requested, expected] : cases)
    {
        ComRef<IDirect3DTexture9> texture;
        ASSERT_EQ(Load(file, texture, requested), D3D_OK);
        EXPECT_EQ(texture->GetLevelCount(), expected) << requested;
    }
}

TEST_F(D3DXTextureTest, BmpRowsAreReadBottomUp)
{
    // Two rows of three, top row first. BMP pads rows to a multiple of 4 bytes, so a 24-bit row of
    // three pixels takes 9 bytes plus 3 of padding; a reader that forgot the padding would get one
    // of the rows wrong.
    const Colours colours = {kRed, kGreen, kBlue, 0xFF123456, 0xFF000000, 0xFFFFFFFF};
    ComRef<IDirect3DTexture9> texture;
    D3DXIMAGE_INFO info{};
    // The NONPOW2 size keeps the width at 3. With the default it would become 4, and resampling
    // would blend the colours that are compared below.
    ASSERT_EQ(
        Load(BmpFile(3, 2, colours), texture, 1, &info, D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2),
        D3D_OK);
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_BMP);
    EXPECT_EQ(info.Format, D3DFMT_R8G8B8);
    EXPECT_EQ(Pixel(texture.Get(), 0, 0, 0), kRed);
    EXPECT_EQ(Pixel(texture.Get(), 0, 2, 0), kBlue);
    EXPECT_EQ(Pixel(texture.Get(), 0, 0, 1), 0xFF123456u);
    EXPECT_EQ(Pixel(texture.Get(), 0, 2, 1), 0xFFFFFFFFu);
}

TEST_F(D3DXTextureTest, PngKeepsItsAlpha)
{
    ComRef<IDirect3DTexture9> texture;
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(Load(PngFile(2, 2, kQuad), texture, D3DX_DEFAULT, &info), D3D_OK);
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_PNG);
    EXPECT_EQ(info.Format, D3DFMT_A8R8G8B8);
    // The colour stays FF beside alpha 80, so alpha is stored as it is and not multiplied into the
    // colour, which would give 0x80808080.
    EXPECT_EQ(Pixel(texture.Get(), 0, 1, 1), kHalfWhite);
    EXPECT_EQ(Pixel(texture.Get(), 0, 1, 0), kGreen);
}

TEST_F(D3DXTextureTest, JpegDecodesToOpaqueColours)
{
    ComRef<IDirect3DTexture9> texture;
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(Load(JpegFile(16, 8, Uniform(128, 0xFF4080C0)), texture, D3DX_DEFAULT, &info),
              D3D_OK);
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_JPG);
    EXPECT_EQ(info.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(info.Width, 16u);
    EXPECT_EQ(info.Height, 8u);
    // JPEG is lossy, so a difference of up to 3 per channel is accepted even for an image of one
    // colour.
    EXPECT_TRUE(Near(Pixel(texture.Get(), 0, 7, 3), 0xFF4080C0, 3));
}

TEST_F(D3DXTextureTest, ColourKeyMakesPixelsTransparentBlack)
{
    const Colours colours = {0xFFFF00FF, kGreen, kBlue, 0xFFFF00FF};
    ComRef<IDirect3DTexture9> texture;
    // The file has no alpha, so its pixels count as opaque and the key has to carry alpha FF to
    // match them. A single level is asked for, which keeps mip filtering out of the test.
    ASSERT_EQ(Load(TgaFile(2, 2, colours, false), texture, 1, nullptr, D3DX_DEFAULT, D3DX_DEFAULT,
                   0xFFFF00FF),
              D3D_OK);
    EXPECT_EQ(Pixel(texture.Get(), 0, 0, 0), 0u);
    EXPECT_EQ(Pixel(texture.Get(), 0, 1, 1), 0u);
    EXPECT_EQ(Pixel(texture.Get(), 0, 1, 0), kGreen);
}

TEST_F(D3DXTextureTest, RequestedColourFormatsAreMade)
{
    ComRef<IDirect3DTexture9> texture;
    const std::string file = TgaFile(2, 2, kQuad, true);
    // Asking for X8R8G8B8 drops the alpha of the file: the half-transparent white must read back
    // as opaque white.
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(
                  device.Get(), file.data(), static_cast<UINT>(file.size()), D3DX_DEFAULT,
                  D3DX_DEFAULT, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT,
                  0, nullptr, nullptr, texture.Out()),
              D3D_OK);
    EXPECT_EQ(Desc(texture.Get()).Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(Pixel(texture.Get(), 0, 1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(
                  device.Get(), file.data(), static_cast<UINT>(file.size()), D3DX_DEFAULT,
                  D3DX_DEFAULT, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                  nullptr, nullptr, texture.Out()),
              D3DERR_INVALIDCALL);
    // The same ComRef held the texture from the first call, so null here shows that a refused
    // format does not leave the earlier texture in the output.
    EXPECT_EQ(texture.Get(), nullptr);
}

TEST_F(D3DXTextureTest, ShortFormUsesManagedPoolAndFullChain)
{
    const std::string file = PngFile(4, 2, Uniform(8, kRed));
    ComRef<IDirect3DTexture9> texture;
    ASSERT_EQ(D3DXCreateTextureFromFileInMemory(device.Get(), file.data(),
                                                static_cast<UINT>(file.size()), texture.Out()),
              D3D_OK);
    EXPECT_EQ(Desc(texture.Get()).Pool, D3DPOOL_MANAGED);
    // 4x2, 2x1 and 1x1: halving stops at 1 on the shorter side while the longer one goes on.
    EXPECT_EQ(texture->GetLevelCount(), 3u);
}

TEST_F(D3DXTextureTest, DefaultPoolTexturesAreFilledToo)
{
    const std::string file = TgaFile(2, 2, kQuad, true);
    ComRef<IDirect3DTexture9> texture;
    // Direct3D 9 does not let a default pool texture be locked unless it is dynamic, and usage is
    // 0 here, so the loader needs another way to deliver the pixels. The count below shows that
    // just the finished texture remains in that pool.
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(
                  device.Get(), file.data(), static_cast<UINT>(file.size()), D3DX_DEFAULT,
                  D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT,
                  0, nullptr, nullptr, texture.Out()),
              D3D_OK);
    EXPECT_EQ(Pixel(texture.Get(), 0, 1, 0), kGreen);
    EXPECT_EQ(device->LiveResourceCount(D3DPOOL_DEFAULT), 1u);
}

TEST_F(D3DXTextureTest, UncompressedDdsKeepsItsLevels)
{
    const Colours top = {kRed, kGreen, kBlue, kHalfWhite};
    // Chosen to differ from the average of the top level, which would be 0xDF808080. Reading it
    // back proves that level 1 came from the file and was not computed.
    const Colours bottom = {0xFF010203};
    const std::string file = DdsFile(2, 2, 2, DdsArgb(), 0, BgraBytes(top) + BgraBytes(bottom));
    ComRef<IDirect3DTexture9> texture;
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(Load(file, texture, D3DX_DEFAULT, &info), D3D_OK);
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_DDS);
    EXPECT_EQ(info.MipLevels, 2u);
    EXPECT_EQ(info.Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(info.ResourceType, D3DRTYPE_TEXTURE);
    ASSERT_EQ(texture->GetLevelCount(), 2u);
    EXPECT_EQ(Pixel(texture.Get(), 0, 1, 1), kHalfWhite);
    EXPECT_EQ(Pixel(texture.Get(), 1, 0, 0), 0xFF010203u);
}

TEST_F(D3DXTextureTest, DdsWithoutAlphaMaskIsXrgb)
{
    // The stored alpha byte is 00, but the format declares no alpha mask, so the byte means
    // nothing and the pixel reads as opaque. The mip count of 0 in the header is accepted as well.
    const std::string file = DdsFile(1, 1, 0, DdsXrgb(), 0, BgraBytes({0x00ABCDEF}));
    ComRef<IDirect3DTexture9> texture;
    ASSERT_EQ(Load(file, texture), D3D_OK);
    EXPECT_EQ(Desc(texture.Get()).Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(Pixel(texture.Get(), 0, 0, 0), 0xFFABCDEFu);
}

TEST_F(D3DXTextureTest, CompressedDdsBlocksAreKeptAsData)
{
    std::string blocks;
    // DXT1 takes 8 bytes for each 4x4 block, and a level has at least one block: 16x8 needs 64
    // bytes, 8x4 needs 16, and 4x2 and 2x1 need 8 each. The 96 byte values are all different, so a
    // level read from a wrong offset shows up.
    for (int i = 0; i < 64 + 16 + 8 + 8; ++i)
    {
        blocks.push_back(static_cast<char>(i));
    }
    const std::string file = DdsFile(16, 8, 4, DdsFourCC(D3DFMT_DXT1), 0, blocks);
    ComRef<IDirect3DTexture9> texture;
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(Load(file, texture, D3DX_DEFAULT, &info), D3D_OK);
    EXPECT_EQ(info.Format, D3DFMT_DXT1);
    EXPECT_EQ(Desc(texture.Get()).Format, D3DFMT_DXT1);
    ASSERT_EQ(texture->GetLevelCount(), 4u);
    const D3DPixelBuffer& first = D3DTexture::From(texture.Get())->Level(0);
    EXPECT_EQ(std::string(first.Data(), first.Data() + first.Size()), blocks.substr(0, 64));
    const D3DPixelBuffer& last = D3DTexture::From(texture.Get())->Level(3);
    // The last level starts after 64 + 16 + 8 = 88 bytes.
    EXPECT_EQ(std::string(last.Data(), last.Data() + last.Size()), blocks.substr(88, 8));
}

TEST_F(D3DXTextureTest, CompressedDdsWithoutMipsKeepsOneLevel)
{
    // Four DXT5 blocks of 16 bytes make up the 64 bytes of an 8x8 level. Load asks for the default
    // number of levels, yet a compressed file gets just the level it brings, unlike the
    // uncompressed images, whose missing levels are computed.
    const std::string file = DdsFile(8, 8, 1, DdsFourCC(D3DFMT_DXT5), 0, std::string(64, '\x5A'));
    ComRef<IDirect3DTexture9> texture;
    ASSERT_EQ(Load(file, texture), D3D_OK);
    EXPECT_EQ(Desc(texture.Get()).Format, D3DFMT_DXT5);
    EXPECT_EQ(texture->GetLevelCount(), 1u);
    EXPECT_EQ(D3DTexture::From(texture.Get())->Level(0).Data()[63], 0x5A);
}

TEST_F(D3DXTextureTest, DdsCubeMapsGiveSixFaces)
{
    std::string faces;
    const D3DCOLOR colours[6] = {kRed, kGreen, kBlue, kHalfWhite, 0xFF111111, 0xFF222222};
    // Faces are stored one after another in the order of D3DCUBEMAP_FACES, from 0 (+X) to 5 (-Z),
    // each 2x2 pixels or 16 bytes here. A colour of its own for each face exposes any swap.
    for (D3DCOLOR colour : colours)
    {
        faces += BgraBytes(Uniform(4, colour));
    }
    const std::string file = DdsFile(2, 2, 1, DdsArgb(), kDdsCubeMapAllFaces, faces);
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(file.data(), static_cast<UINT>(file.size()), &info),
              D3D_OK);
    EXPECT_EQ(info.ResourceType, D3DRTYPE_CUBETEXTURE);

    ComRef<IDirect3DCubeTexture9> cube;
    ASSERT_EQ(D3DXCreateCubeTextureFromFileInMemoryEx(
                  device.Get(), file.data(), static_cast<UINT>(file.size()), D3DX_DEFAULT,
                  D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, kTriangleDither,
                  0, nullptr, nullptr, cube.Out()),
              D3D_OK);
    // The file has one level for each face, so the second is computed. As a face has a single
    // colour, its 1x1 level must have that colour too; anything else would mean that faces were
    // mixed.
    EXPECT_EQ(cube->GetLevelCount(), 2u);
    D3DCubeTexture* standIn = D3DCubeTexture::From(cube.Get());
    for (UINT face = 0; face < 6; ++face)
    {
        EXPECT_EQ(standIn->Level(static_cast<D3DCUBEMAP_FACES>(face), 0).Pixel(1, 1),
                  colours[face]);
        EXPECT_EQ(standIn->Level(static_cast<D3DCUBEMAP_FACES>(face), 1).Pixel(0, 0),
                  colours[face]);
    }
}

TEST_F(D3DXTextureTest, PlainImagesFillEveryCubeFace)
{
    const std::string file = TgaFile(4, 4, Uniform(16, kGreen), true);
    ComRef<IDirect3DCubeTexture9> cube;
    ASSERT_EQ(D3DXCreateCubeTextureFromFileInMemory(device.Get(), file.data(),
                                                    static_cast<UINT>(file.size()), cube.Out()),
              D3D_OK);
    D3DCubeTexture* standIn = D3DCubeTexture::From(cube.Get());
    // Level 2 of a 4x4 face is its 1x1 end. Checking the last face at the smallest level and the
    // first face at the largest covers both ends of the fill.
    EXPECT_EQ(standIn->Level(D3DCUBEMAP_FACE_NEGATIVE_Z, 2).Pixel(0, 0), kGreen);
    EXPECT_EQ(standIn->Level(D3DCUBEMAP_FACE_POSITIVE_X, 0).Pixel(3, 3), kGreen);
}

TEST_F(D3DXTextureTest, ImageInfoDescribesEachFileFormat)
{
    struct Case
    {
        std::string file;
        D3DXIMAGE_FILEFORMAT fileFormat;
        D3DFORMAT format;
        UINT width;
        UINT height;
    };
    // Sizes are reported as stored, without rounding to powers of two. Files without alpha differ
    // by type: TGA and BMP report R8G8B8, JPEG reports X8R8G8B8. The DDS entry has a mip count of
    // 0, which must come back as one level.
    const Case cases[] = {
        {TgaFile(3, 2, Uniform(6, kRed), true), D3DXIFF_TGA, D3DFMT_A8R8G8B8, 3, 2},
        {TgaFile(3, 2, Uniform(6, kRed), false), D3DXIFF_TGA, D3DFMT_R8G8B8, 3, 2},
        {BmpFile(5, 1, Uniform(5, kRed)), D3DXIFF_BMP, D3DFMT_R8G8B8, 5, 1},
        {PngFile(7, 3, Uniform(21, kHalfWhite)), D3DXIFF_PNG, D3DFMT_A8R8G8B8, 7, 3},
        {JpegFile(9, 4, Uniform(36, kRed)), D3DXIFF_JPG, D3DFMT_X8R8G8B8, 9, 4},
        {DdsFile(4, 4, 0, DdsFourCC(D3DFMT_DXT3), 0, std::string(16, '\0')), D3DXIFF_DDS,
         D3DFMT_DXT3, 4, 4},
    };
    for (const Case& c : cases)
    {
        D3DXIMAGE_INFO info{};
        ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(c.file.data(), static_cast<UINT>(c.file.size()),
                                                   &info),
                  D3D_OK)
            << c.fileFormat;
        EXPECT_EQ(info.ImageFileFormat, c.fileFormat);
        EXPECT_EQ(info.Format, c.format) << c.fileFormat;
        EXPECT_EQ(info.Width, c.width);
        EXPECT_EQ(info.Height, c.height);
        EXPECT_EQ(info.Depth, 1u);
        EXPECT_EQ(info.MipLevels, 1u);
        EXPECT_EQ(info.ResourceType, D3DRTYPE_TEXTURE);
    }
}

TEST_F(D3DXTextureTest, UnreadableDataIsInvalidData)
{
    const std::string png = PngFile(4, 4, Uniform(16, kRed));
    // 8x8 in DXT1 is four blocks of 8 bytes, so 32 bytes are exactly enough. The damaged variants
    // below start from this valid file.
    const std::string dxt = DdsFile(8, 8, 0, DdsFourCC(D3DFMT_DXT1), 0, std::string(32, '\0'));
    std::string badHeaderSize = dxt;
    // A DDS file starts with a 4-byte signature followed by the header's own size, which must be
    // 124. Offset 4 is the low byte of that size.
    badHeaderSize[4] = 100;
    // Comes with plenty of pixel data, so the unsupported format is the reason for the refusal and
    // not a lack of bytes.
    const std::string unknownFormat =
        DdsFile(4, 4, 0, DdsFourCC(static_cast<D3DFORMAT>(MAKEFOURCC('A', 'T', 'I', '2'))), 0,
                std::string(256, '\0'));
    const std::string partialCube = DdsFile(2, 2, 0, DdsArgb(), 0x200 | 0x400, std::string(96, 0));
    const std::string volume = DdsFile(2, 2, 0, DdsArgb(), 0x200000, std::string(64, 0));
    const std::string zeroSize = DdsFile(0, 4, 0, DdsArgb(), 0, std::string(64, 0));
    // These must be refused from the header alone, by the info function as well as by loading.
    // Signature and header take 128 bytes, so a cut at 100 falls inside the header.
    const std::string unreadable[] = {
        "not an image at all",
        dxt.substr(0, 100),
        badHeaderSize,
        unknownFormat,
        partialCube,
        volume,
        zeroSize,
    };
    for (const std::string& file : unreadable)
    {
        D3DXIMAGE_INFO info{};
        EXPECT_EQ(
            D3DXGetImageInfoFromFileInMemory(file.data(), static_cast<UINT>(file.size()), &info),
            D3DXERR_INVALIDDATA)
            << file.size();
    }
    // Pixel data cut short: the header still describes the image.
    const std::string cutShort[] = {png.substr(0, png.size() / 2), dxt.substr(0, dxt.size() - 1)};
    // Loading must fail for both groups, while the info check above covers just the first. The
    // arrays have different lengths and so different types; copying them into vectors lets one
    // loop run over both.
    for (const auto& files :
         {std::vector<std::string>(std::begin(unreadable), std::end(unreadable)),
          std::vector<std::string>(std::begin(cutShort), std::end(cutShort))})
    {
        for (const std::string& file : files)
        {
            ComRef<IDirect3DTexture9> texture;
            EXPECT_EQ(Load(file, texture), D3DXERR_INVALIDDATA) << file.size();
            EXPECT_EQ(texture.Get(), nullptr);
        }
    }
    // Load asks for the managed pool, so a count of 0 means that no failed load left a texture
    // behind.
    EXPECT_EQ(device->LiveResourceCount(D3DPOOL_MANAGED), 0u);
}

TEST_F(D3DXTextureTest, HugeImagesAreNotDecoded)
{
    std::string header = TgaFile(1, 1, {kRed}, true);
    // TGA keeps the width at offsets 12 and 13, low byte first: 0x4E20 is 20000. The file still
    // has data for one pixel only.
    header[12] = static_cast<char>(0x20);
    header[13] = static_cast<char>(0x4E);
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(
        D3DXGetImageInfoFromFileInMemory(header.data(), static_cast<UINT>(header.size()), &info),
        D3D_OK);
    EXPECT_EQ(info.Width, 20000u);
    ComRef<IDirect3DTexture9> texture;
    // The answer is E_OUTOFMEMORY and not D3DXERR_INVALIDDATA, although the pixels are missing:
    // the size has to be judged before the data is looked at.
    EXPECT_EQ(Load(header, texture), E_OUTOFMEMORY);
    EXPECT_EQ(texture.Get(), nullptr);
}

TEST_F(D3DXTextureTest, FilesShorterThanTheirHeadersPromiseAreInvalidData)
{
    const std::string tga = TgaFile(2, 2, kQuad, false);
    const std::string bmp = BmpFile(3, 2, Uniform(6, kRed));
    // Noise makes the file mostly pixel data, so a cut at three quarters falls in the pixels and
    // leaves the headers whole.
    const std::string jpeg = JpegFile(64, 64, Noise(64 * 64));
    // The first chunk after the signature and IHDR (8 + 25 bytes) is IDAT;
    // its length is made to claim 2 GB.
    std::string hugeChunk = PngFile(4, 4, Uniform(16, kRed));
    // PNG lengths are stored high byte first, so offset 33 is the top byte of the length. A reader
    // has to compare it with the bytes that remain before using it.
    hugeChunk[33] = '\x7F';
    std::string fourRuns;
    for (int run = 0; run < 4; ++run)
    {
        // In a run-length TGA packet the top bit marks a run and the low seven bits hold its
        // length minus one, so FF means 128 pixels of the colour that follows. Four runs give 512
        // of the 67,108,864 pixels promised. The explicit 4 is needed because the literal contains
        // zero bytes.
        fourRuns += std::string("\xFF\0\0\0", 4);
    }
    // Each entry breaks a promise of its header. The colour-mapped TGA has its two 3-byte palette
    // entries but no indices, the cube map has five faces of six, and the DDS with three levels
    // has 16 + 4 pixels where 16 + 4 + 1 are needed. Cutting one byte off the TGA and BMP tests
    // the exact boundary.
    const std::string files[] = {
        TgaHeader(kTgaTrueColour, 8192, 8192, 24),
        tga.substr(0, tga.size() - 1),
        TgaHeader(kTgaTrueColourRle, 8192, 8192, 24) + fourRuns,
        TgaHeader(kTgaColourMapped, 64, 64, 8, 2, 24) + std::string(6, '\x7F'),
        BmpHeader(8192, 8192, 24, 54),
        bmp.substr(0, bmp.size() - 1),
        // Pixel data said to start inside the headers, with room enough after them.
        BmpHeader(4, 4, 8, 20) + std::string(1024 + 16, '\0'),
        DdsFile(2, 2, 1, DdsArgb(), kDdsCubeMapAllFaces, BgraBytes(Uniform(5 * 4, kRed))),
        DdsFile(4, 4, 3, DdsArgb(), 0, BgraBytes(Uniform(16 + 4, kRed))),
        jpeg.substr(0, jpeg.size() * 3 / 4),
        hugeChunk,
    };
    for (const std::string& file : files)
    {
        const UINT size = static_cast<UINT>(file.size());
        D3DXIMAGE_INFO info{};
        // The headers are whole, so the info function succeeds; the missing data must be noticed
        // by the texture and cube loaders.
        EXPECT_EQ(D3DXGetImageInfoFromFileInMemory(file.data(), size, &info), D3D_OK) << size;
        ComRef<IDirect3DTexture9> texture;
        EXPECT_EQ(Load(file, texture), D3DXERR_INVALIDDATA) << size;
        ComRef<IDirect3DCubeTexture9> cube;
        EXPECT_EQ(LoadCube(file, cube), D3DXERR_INVALIDDATA) << size;
    }
    EXPECT_EQ(device->LiveResourceCount(D3DPOOL_MANAGED), 0u);
}

TEST_F(D3DXTextureTest, MalformedJpegHuffmanTablesAreInvalidData)
{
    const std::string jpeg = JpegFile(8, 8, Noise(64));
    // The first file has nothing but the table between its start and end markers. The second puts
    // it right after the 2-byte start marker of a valid image, ahead of the frame header with the
    // size, so even the info function meets the bad table and fails.
    const std::string files[] = {
        "\xFF\xD8" + OverfullHuffmanTable() + "\xFF\xD9",
        jpeg.substr(0, 2) + OverfullHuffmanTable() + jpeg.substr(2),
    };
    for (const std::string& file : files)
    {
        const UINT size = static_cast<UINT>(file.size());
        D3DXIMAGE_INFO info{};
        EXPECT_EQ(D3DXGetImageInfoFromFileInMemory(file.data(), size, &info), D3DXERR_INVALIDDATA)
            << size;
        ComRef<IDirect3DTexture9> texture;
        EXPECT_EQ(Load(file, texture), D3DXERR_INVALIDDATA) << size;
    }
}

TEST_F(D3DXTextureTest, ImagesBeyondTheDeviceTextureLimitAreRefused)
{
    D3DCAPS9 caps = D3DDefaultCaps();
    caps.MaxTextureWidth = 64;
    caps.MaxTextureHeight = 32;
    // Set before any load, because the limit is the device's. The fixture's device is used by this
    // test alone, so the caps need not be restored.
    device->SetCaps(caps);
    struct Case
    {
        std::string file;
        HRESULT expected;
    };
    // 64x32 sits exactly on the limit and must load. The others go over on one side, 65 wide or 33
    // high for instance, so a check of just the width, the height or the pixel count would miss
    // some of them.
    const Case cases[] = {
        {TgaFile(64, 32, Uniform(64 * 32, kRed), true), D3D_OK},
        {TgaFile(65, 1, Uniform(65, kRed), true), E_OUTOFMEMORY},
        {TgaFile(1, 33, Uniform(33, kRed), false), E_OUTOFMEMORY},
        {BmpFile(65, 1, Uniform(65, kRed)), E_OUTOFMEMORY},
        {PngFile(1, 33, Uniform(33, kRed)), E_OUTOFMEMORY},
        {JpegFile(72, 8, Uniform(72 * 8, kRed)), E_OUTOFMEMORY},
        {DdsFile(128, 4, 1, DdsFourCC(D3DFMT_DXT1), 0, std::string(256, '\0')), E_OUTOFMEMORY},
        {DdsFile(100000, 1, 1, DdsArgb(), 0, ""), E_OUTOFMEMORY},
    };
    for (const Case& c : cases)
    {
        const UINT size = static_cast<UINT>(c.file.size());
        D3DXIMAGE_INFO info{};
        // The info function takes no device, so the limit does not apply to it and it describes
        // even the images that are refused below.
        EXPECT_EQ(D3DXGetImageInfoFromFileInMemory(c.file.data(), size, &info), D3D_OK) << size;
        ComRef<IDirect3DTexture9> texture;
        EXPECT_EQ(Load(c.file, texture), c.expected) << size;
        ComRef<IDirect3DCubeTexture9> cube;
        EXPECT_EQ(LoadCube(c.file, cube), c.expected) << size;
    }
}

TEST_F(D3DXTextureTest, BadArgumentsAreInvalidCalls)
{
    const std::string file = TgaFile(2, 2, kQuad, true);
    const UINT size = static_cast<UINT>(file.size());
    // A raw pointer is enough, as every call here is expected to fail and so to leave nothing to
    // release.
    IDirect3DTexture9* texture = nullptr;
    D3DXIMAGE_INFO info{};
    // Starts from a valid call and spoils one argument at a time, so each result can be traced to
    // that argument.
    EXPECT_EQ(D3DXCreateTextureFromFileInMemory(nullptr, file.data(), size, &texture),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXCreateTextureFromFileInMemory(device.Get(), nullptr, size, &texture),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXCreateTextureFromFileInMemory(device.Get(), file.data(), 0, &texture),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXCreateTextureFromFileInMemory(device.Get(), file.data(), size, nullptr),
              D3DERR_INVALIDCALL);
    // 0x77 stands in the place of the resize filter, the mip filter after it being valid. The bad
    // filter must be refused even though a 2x2 image needs no resizing.
    EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(
                  device.Get(), file.data(), size, D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN,
                  D3DPOOL_MANAGED, 0x77, D3DX_DEFAULT, 0, nullptr, nullptr, &texture),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXGetImageInfoFromFileInMemory(file.data(), size, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXGetImageInfoFromFileInMemory(nullptr, size, &info), D3DERR_INVALIDCALL);
}
