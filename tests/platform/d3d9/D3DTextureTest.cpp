/*
 * Exercises textures and cube textures made by the device: which descriptions are accepted, how
 * levels are sized and laid out in memory, when they can be locked, and how references and detail
 * levels behave. Tests write through `LockRect` and read back either with a second lock or through
 * `D3DTexture::From` and `D3DCubeTexture::From`, which give access to the stored levels. A level
 * must be unlocked before it can be locked again, so successful locks are paired with an unlock.
 * Live resource counts show whether released textures are gone.
 */
#include "tests/support/ComRef.h"

#include "platform/d3d9/D3DCubeTexture.h"
#include "platform/d3d9/D3DDevice.h"
#include "platform/d3d9/D3DTexture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

class D3DTextureTest : public ::testing::Test
{
protected:
    ComRef<D3DDevice> device{CreateTestDevice()};

    // Reports only the result; the texture is released on return, which is why the live count can
    // be zero after accepted creations.
    HRESULT Create(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                   D3DPOOL pool)
    {
        ComRef<IDirect3DTexture9> texture;
        return device->CreateTexture(width, height, levels, usage, format, pool, texture.Out(),
                                     nullptr);
    }
};

} // namespace

TEST_F(D3DTextureTest, ZeroLevelsMakeAFullChain)
{
    ComRef<IDirect3DTexture9> texture;
    ASSERT_EQ(device->CreateTexture(64, 16, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture.Out(),
                                    nullptr),
              D3D_OK);
    // The chain runs until the longer side reaches 1: 64 halves six times, giving seven levels.
    // The shorter side reaches 1 at level 4 and stays there instead of becoming 0.
    ASSERT_EQ(texture->GetLevelCount(), 7u);
    const UINT widths[7] = {64, 32, 16, 8, 4, 2, 1};
    const UINT heights[7] = {16, 8, 4, 2, 1, 1, 1};
    for (UINT level = 0; level < 7; ++level)
    {
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(texture->GetLevelDesc(level, &desc), D3D_OK);
        EXPECT_EQ(desc.Width, widths[level]);
        EXPECT_EQ(desc.Height, heights[level]);
        EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
        EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    }
    D3DSURFACE_DESC desc{};
    // Levels count from 0, so 7 is the first one past the end.
    EXPECT_EQ(texture->GetLevelDesc(7, &desc), D3DERR_INVALIDCALL);
    EXPECT_EQ(texture->GetType(), D3DRTYPE_TEXTURE);
}

TEST_F(D3DTextureTest, InvalidDescriptionsAreRefused)
{
    struct Case
    {
        UINT width;
        UINT height;
        UINT levels;
        DWORD usage;
        D3DFORMAT format;
        D3DPOOL pool;
    };
    // Each row breaks one rule: zero width, five levels where 8 x 8 has four, no format, an index
    // format, render target or dynamic usage in the managed pool, and a side over the limit.
    const Case refused[] = {
        {0, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED},
        {8, 8, 5, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED},
        {8, 8, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED},
        {8, 8, 1, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED},
        {8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED},
        {8, 8, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED},
        {16384, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED},
    };
    for (const Case& c : refused)
    {
        EXPECT_EQ(Create(c.width, c.height, c.levels, c.usage, c.format, c.pool),
                  D3DERR_INVALIDCALL)
            << c.width << "x" << c.height << " levels " << c.levels << " format " << c.format;
    }
    // Four levels is the full chain for 8 x 8: 8, 4, 2, 1.
    EXPECT_EQ(Create(8, 8, 4, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED), D3D_OK);
    // Sides need not be powers of two, even with a full chain.
    EXPECT_EQ(Create(12, 5, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM), D3D_OK);
    EXPECT_EQ(device->LiveResourceCount(D3DPOOL_MANAGED), 0u);
}

TEST_F(D3DTextureTest, LevelsKeepWhatWasWritten)
{
    ComRef<IDirect3DTexture9> texture;
    device->CreateTexture(4, 4, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture.Out(), nullptr);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(1, &locked, nullptr, 0), D3D_OK);
    // Level 1 of a 4 x 4 texture is 2 x 2, so a row is 2 * 4 = 8 bytes.
    EXPECT_EQ(locked.Pitch, 8);
    // With two pixels per row and no padding, element 3 is column 1 of row 1.
    static_cast<DWORD*>(locked.pBits)[3] = 0x11223344;
    D3DLOCKED_RECT again{};
    // A locked level refuses a second lock, and an unlocked one refuses another unlock.
    EXPECT_EQ(texture->LockRect(1, &again, nullptr, 0), D3DERR_INVALIDCALL);
    ASSERT_EQ(texture->UnlockRect(1), D3D_OK);
    EXPECT_EQ(texture->UnlockRect(1), D3DERR_INVALIDCALL);

    const RECT lastPixel = {1, 1, 2, 2};
    ASSERT_EQ(texture->LockRect(1, &locked, &lastPixel, D3DLOCK_READONLY), D3D_OK);
    // `pBits` points at the rectangle's first pixel, not at the start of the level.
    EXPECT_EQ(*static_cast<DWORD*>(locked.pBits), 0x11223344u);
    texture->UnlockRect(1);
    EXPECT_EQ(D3DTexture::From(texture.Get())->Level(1).Pixel(1, 1), 0x11223344u);

    // Starts inside the 4 x 4 level but ends at 5, so it is refused rather than clipped.
    const RECT outside = {2, 2, 5, 5};
    EXPECT_EQ(texture->LockRect(0, &locked, &outside, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(texture->LockRect(2, &locked, nullptr, 0), D3DERR_INVALIDCALL);
}

TEST_F(D3DTextureTest, CompressedLevelsAreLaidOutInBlocks)
{
    ComRef<IDirect3DTexture9> texture;
    ASSERT_EQ(
        device->CreateTexture(16, 8, 0, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, texture.Out(), nullptr),
        D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // DXT1 stores each 4 x 4 block in 8 bytes. Sixteen pixels are four blocks, so the pitch is 32
    // bytes per row of blocks, not per row of pixels.
    EXPECT_EQ(locked.Pitch, 32);
    texture->UnlockRect(0);
    // Two rows of blocks at 32 bytes make 64. Level 4 is 1 x 1 and still takes a whole block of 8.
    EXPECT_EQ(D3DTexture::From(texture.Get())->Level(0).Size(), 64u);
    EXPECT_EQ(D3DTexture::From(texture.Get())->Level(4).Size(), 8u);
    const RECT unaligned = {2, 0, 6, 4};
    EXPECT_EQ(texture->LockRect(0, &locked, &unaligned, 0), D3DERR_INVALIDCALL);

    ComRef<IDirect3DTexture9> dxt5;
    device->CreateTexture(8, 8, 1, 0, D3DFMT_DXT5, D3DPOOL_MANAGED, dxt5.Out(), nullptr);
    dxt5->LockRect(0, &locked, nullptr, 0);
    // DXT5 blocks take 16 bytes, so two blocks across give the same 32.
    EXPECT_EQ(locked.Pitch, 32);
    dxt5->UnlockRect(0);
}

TEST_F(D3DTextureTest, CompressedLockRectanglesLieOnBlockEdges)
{
    // 16 x 10 pixels: blocks of 4 x 4, the last row of blocks cut at 10.
    ComRef<IDirect3DTexture9> texture;
    ASSERT_EQ(
        device->CreateTexture(16, 10, 2, 0, D3DFMT_DXT5, D3DPOOL_MANAGED, texture.Out(), nullptr),
        D3D_OK);
    // Left and top must be multiples of 4; right and bottom must be too, unless they equal the
    // level's own edge. So a bottom of 10 passes on level 0 and 9 does not, and on level 1, which
    // is 8 x 5, a bottom of 5 passes while a right edge of 7 fails.
    const struct
    {
        UINT level;
        RECT rect;
        HRESULT result;
    } cases[] = {
        {0, {0, 0, 16, 10}, D3D_OK},
        {0, {4, 4, 8, 8}, D3D_OK},
        {0, {12, 8, 16, 10}, D3D_OK},
        {0, {2, 0, 6, 4}, D3DERR_INVALIDCALL},
        {0, {0, 2, 4, 6}, D3DERR_INVALIDCALL},
        {0, {0, 0, 6, 4}, D3DERR_INVALIDCALL},
        {0, {0, 0, 4, 2}, D3DERR_INVALIDCALL},
        {0, {4, 8, 8, 9}, D3DERR_INVALIDCALL},
        {1, {0, 0, 8, 5}, D3D_OK},
        {1, {4, 4, 8, 5}, D3D_OK},
        {1, {0, 0, 7, 4}, D3DERR_INVALIDCALL},
    };
    for (const auto& c : cases)
    {
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(texture->LockRect(c.level, &locked, &c.rect, 0), c.result)
            << "level " << c.level << " (" << c.rect.left << "," << c.rect.top << ")-("
            << c.rect.right << "," << c.rect.bottom << ")";
        // Unlocked only after a successful lock. Leaving it locked would make the next case on the
        // same level fail for the wrong reason.
        if (SUCCEEDED(c.result))
        {
            texture->UnlockRect(c.level);
        }
    }
}

TEST_F(D3DTextureTest, OnlyDynamicDefaultPoolTexturesCanBeLocked)
{
    D3DLOCKED_RECT locked{};
    ComRef<IDirect3DTexture9> target;
    device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                          target.Out(), nullptr);
    // Render target usage does not make a default pool texture lockable; dynamic usage does.
    EXPECT_EQ(target->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    ComRef<IDirect3DTexture9> dynamic;
    device->CreateTexture(8, 8, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                          dynamic.Out(), nullptr);
    EXPECT_EQ(dynamic->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD), D3D_OK);
    dynamic->UnlockRect(0);
    // Both textures are still held here, including the one that could not be locked.
    EXPECT_EQ(device->LiveResourceCount(D3DPOOL_DEFAULT), 2u);
}

TEST_F(D3DTextureTest, SurfacesShareTheirTexturesReferenceCount)
{
    // Raw pointers, because the test checks the values returned by `Release`.
    IDirect3DTexture9* texture = nullptr;
    device->CreateTexture(8, 8, 2, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                          &texture, nullptr);
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(1, &surface), D3D_OK);
    D3DSURFACE_DESC desc{};
    surface->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 4u);
    EXPECT_EQ(desc.Usage, D3DUSAGE_RENDERTARGET);
    ASSERT_EQ(device->SetRenderTarget(0, surface), D3D_OK);
    // Level 1 of an 8 x 8 texture is 4 wide, and the viewport follows it.
    EXPECT_EQ(device->State().viewport.Width, 4u);
    ComRef<IDirect3DSurface9> backBuffer;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, backBuffer.Out());
    // Puts the back buffer back before the counts are checked, so the surface is no longer the
    // device's render target.
    device->SetRenderTarget(0, backBuffer.Get());
    IDirect3DDevice9* owner = nullptr;
    ASSERT_EQ(surface->GetDevice(&owner), D3D_OK);
    EXPECT_EQ(owner, device.Get());
    // `GetDevice` adds a reference to the device, which has to be given back.
    owner->Release();
    // The surface and its texture share one count, so releasing the surface leaves the 1 held
    // through `texture`, and releasing that destroys both.
    EXPECT_EQ(surface->Release(), 1u);
    EXPECT_EQ(texture->Release(), 0u);
    EXPECT_EQ(device->LiveResourceCount(D3DPOOL_DEFAULT), 0u);
}

TEST_F(D3DTextureTest, CubeTexturesHaveSixFacesOfLevels)
{
    ComRef<IDirect3DCubeTexture9> cube;
    ASSERT_EQ(
        device->CreateCubeTexture(8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, cube.Out(), nullptr),
        D3D_OK);
    // An edge of 8 gives levels of 8, 4, 2 and 1 on each face.
    EXPECT_EQ(cube->GetLevelCount(), 4u);
    EXPECT_EQ(cube->GetType(), D3DRTYPE_CUBETEXTURE);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 1, &locked, nullptr, 0), D3D_OK);
    static_cast<DWORD*>(locked.pBits)[0] = 0xCAFEF00D;
    // Succeeds while the same level of another face is still locked, so locks are tracked per face
    // and level.
    EXPECT_EQ(cube->LockRect(D3DCUBEMAP_FACE_POSITIVE_X, 1, &locked, nullptr, 0), D3D_OK);
    cube->UnlockRect(D3DCUBEMAP_FACE_POSITIVE_X, 1);
    cube->UnlockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 1);
    D3DCubeTexture* standIn = D3DCubeTexture::From(cube.Get());
    EXPECT_EQ(standIn->Level(D3DCUBEMAP_FACE_NEGATIVE_Z, 1).Pixel(0, 0), 0xCAFEF00Du);
    // The write stayed on its own face; the opposite one still reads zero.
    EXPECT_EQ(standIn->Level(D3DCUBEMAP_FACE_POSITIVE_Z, 1).Pixel(0, 0), 0u);
    // Faces are numbered 0 to 5.
    EXPECT_EQ(cube->LockRect(static_cast<D3DCUBEMAP_FACES>(6), 0, &locked, nullptr, 0),
              D3DERR_INVALIDCALL);
    ComRef<IDirect3DSurface9> face;
    ASSERT_EQ(cube->GetCubeMapSurface(D3DCUBEMAP_FACE_POSITIVE_Y, 3, face.Out()), D3D_OK);
    D3DSURFACE_DESC desc{};
    face->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 1u);
}

TEST_F(D3DTextureTest, LevelOfDetailAppliesToManagedTextures)
{
    ComRef<IDirect3DTexture9> managed;
    device->CreateTexture(16, 16, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, managed.Out(), nullptr);
    // `SetLOD` returns the previous value, so the first call gives 0 and the next one gives 2.
    EXPECT_EQ(managed->SetLOD(2), 0u);
    EXPECT_EQ(managed->GetLOD(), 2u);
    EXPECT_EQ(managed->SetLOD(99), 2u);
    // A 16 x 16 texture has five levels, so 99 is cut down to the last one, 4.
    EXPECT_EQ(managed->GetLOD(), 4u);
    ComRef<IDirect3DTexture9> system;
    device->CreateTexture(16, 16, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, system.Out(), nullptr);
    // Outside the managed pool the call has no effect, and the value stays 0.
    EXPECT_EQ(system->SetLOD(2), 0u);
    EXPECT_EQ(system->GetLOD(), 0u);
}
