/*
 * Tests the two limits on creating resources: a side that is too long gives `D3DERR_INVALIDCALL`,
 * and an allowed shape that needs too much memory gives `E_OUTOFMEMORY`. The fixture's helpers
 * reduce each way of creating something to a width and height and return just the HRESULT, so one
 * table of sizes can run against them all. What they create is released on return and does not add
 * up between cases.
 */
#include "tests/support/ComRef.h"

#include "platform/d3d9/D3DDevice.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

// The longest side accepted; 8193 is refused.
constexpr UINT kLimit = 8192;
// A "screenWidth" from a damaged configuration: times four bytes it wraps
// around 32 bits.
constexpr UINT kWrapping = 1073741825;

class D3DSizeLimitTest : public ::testing::Test
{
protected:
    ComRef<D3DDevice> device{CreateTestDevice(64, 32)};

    using Creation = std::function<HRESULT(UINT width, UINT height)>;

    // Starts from the fixture device's own parameters, so the size is the only thing that differs
    // from a setup known to work.
    HRESULT CreateDevice(UINT width, UINT height)
    {
        ComRef<IDirect3D9> direct3D(Direct3DCreate9(D3D_SDK_VERSION));
        D3DPRESENT_PARAMETERS parameters = device->PresentationParameters();
        parameters.BackBufferWidth = width;
        parameters.BackBufferHeight = height;
        ComRef<IDirect3DDevice9> made;
        return direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, 0, &parameters,
                                      made.Out());
    }

    // Acts on the fixture's device itself, unlike the other helpers. Later creations in the same
    // test run on the device as the last reset left it.
    HRESULT Reset(UINT width, UINT height)
    {
        D3DPRESENT_PARAMETERS parameters = device->PresentationParameters();
        parameters.BackBufferWidth = width;
        parameters.BackBufferHeight = height;
        return device->Reset(&parameters);
    }

    HRESULT RenderTarget(UINT width, UINT height, D3DFORMAT format = D3DFMT_A8R8G8B8)
    {
        ComRef<IDirect3DSurface9> surface;
        return device->CreateRenderTarget(width, height, format, D3DMULTISAMPLE_NONE, 0, FALSE,
                                          surface.Out(), nullptr);
    }

    HRESULT DepthSurface(UINT width, UINT height)
    {
        ComRef<IDirect3DSurface9> surface;
        return device->CreateDepthStencilSurface(width, height, D3DFMT_D24S8, D3DMULTISAMPLE_NONE,
                                                 0, FALSE, surface.Out(), nullptr);
    }

    // One level only, so the memory needed is width * height * bytes per pixel with no mip chain
    // on top.
    HRESULT Texture(UINT width, UINT height, D3DFORMAT format = D3DFMT_A8R8G8B8)
    {
        ComRef<IDirect3DTexture9> texture;
        return device->CreateTexture(width, height, 1, 0, format, D3DPOOL_MANAGED, texture.Out(),
                                     nullptr);
    }
};

} // namespace

TEST_F(D3DSizeLimitTest, SurfacesBeyondTheLargestTextureSizeAreRefused)
{
    const struct
    {
        const char* name;
        Creation create;
    } creations[] = {
        {"device", [&](UINT w, UINT h) { return CreateDevice(w, h); }},
        {"reset", [&](UINT w, UINT h) { return Reset(w, h); }},
        {"render target", [&](UINT w, UINT h) { return RenderTarget(w, h); }},
        {"depth surface", [&](UINT w, UINT h) { return DepthSurface(w, h); }},
        {"texture", [&](UINT w, UINT h) { return Texture(w, h); }},
    };
    // The other side is 1 where the limit is tested, so 8192 x 1 at four bytes takes just 32 KiB
    // and memory cannot be the cause of a failure. Both orders are listed because width and height
    // are checked separately.
    const struct
    {
        UINT width;
        UINT height;
        HRESULT result;
    } sizes[] = {
        {kLimit, 1, D3D_OK},
        {1, kLimit, D3D_OK},
        {kLimit + 1, 1, D3DERR_INVALIDCALL},
        {1, kLimit + 1, D3DERR_INVALIDCALL},
        {kWrapping, 768, D3DERR_INVALIDCALL},
        {1024, kWrapping, D3DERR_INVALIDCALL},
    };
    for (const auto& creation : creations)
    {
        for (const auto& size : sizes)
        {
            EXPECT_EQ(creation.create(size.width, size.height), size.result)
                << creation.name << " " << size.width << "x" << size.height;
        }
    }
    ComRef<IDirect3DCubeTexture9> cube;
    // A cube texture has a single edge length, so it does not fit the table of widths and heights.
    EXPECT_EQ(device->CreateCubeTexture(kLimit + 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                        cube.Out(), nullptr),
              D3DERR_INVALIDCALL);
}

TEST_F(D3DSizeLimitTest, MemoryBeyondTheAdaptersIsOutOfMemory)
{
    // The sides are exactly at the limit, so only memory can refuse them: 8192 * 8192 is 2^26
    // pixels, times 16 bytes is 1 GiB and times 8 bytes is 512 MiB.
    const struct
    {
        const char* name;
        std::function<HRESULT()> create;
    } cases[] = {
        {"1 GiB texture", [&] { return Texture(kLimit, kLimit, D3DFMT_A32B32G32R32F); }},
        {"512 MiB render target",
         [&] { return RenderTarget(kLimit, kLimit, D3DFMT_A16B16G16R16); }},
        {"4 GiB vertex buffer",
         [&]
         {
             ComRef<IDirect3DVertexBuffer9> buffer;
             // The largest 32-bit length, where rounding up or adding to it would wrap to a small
             // number. Format 0 keeps the vertex size rule out of the way.
             return device->CreateVertexBuffer(0xFFFFFFFFu, 0, 0, D3DPOOL_MANAGED, buffer.Out(),
                                               nullptr);
         }},
        {"512 MiB index buffer",
         [&]
         {
             ComRef<IDirect3DIndexBuffer9> buffer;
             return device->CreateIndexBuffer(512u << 20, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                              buffer.Out(), nullptr);
         }},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.create(), E_OUTOFMEMORY) << c.name;
    }
    // A refused creation must not stay in the counts. The default pool is also at zero, so the
    // device's own back buffer is not counted there.
    EXPECT_EQ(device->LiveResourceCount(D3DPOOL_MANAGED), 0u);
    EXPECT_EQ(device->LiveResourceCount(D3DPOOL_DEFAULT), 0u);
}
