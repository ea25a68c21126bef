// Textures from image files in memory (JPEG, PNG, TGA, BMP, DDS) through the
// D3DX functions, on a test device whose texture limit is lowered to 256
// pixels a side so that every input is decoded and filtered quickly. Each
// input is described, made into a 2D texture as the engine asks for one, made
// again at its own size with its file's levels, a colour key and the X8R8G8B8
// format, and made into a cube texture. Every call must return a status code
// that the functions document, give a texture exactly when it succeeds, keep
// within the device's limit and leave no texture behind once released.

#include "platform/d3d9/D3DDevice.h"
#include "platform/d3d9/D3DPresentation.h"
#include "platform/d3dx/D3DX9Tex.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{

constexpr UINT kTextureLimit = 256;

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

D3DDevice& Device()
{
    static D3DDevice* const device = []
    {
        D3DDevice* made = CreateTestDevice();
        D3DCAPS9 caps = D3DDefaultCaps();
        caps.MaxTextureWidth = kTextureLimit;
        caps.MaxTextureHeight = kTextureLimit;
        made->SetCaps(caps);
        return made;
    }();
    return *device;
}

bool Documented(HRESULT result)
{
    return result == D3D_OK || result == D3DERR_INVALIDCALL || result == D3DXERR_INVALIDDATA ||
           result == E_OUTOFMEMORY;
}

// Checks the outcome of one creation and releases what it made.
template <class Texture> void CheckMade(HRESULT result, Texture* texture)
{
    Require(Documented(result));
    Require(SUCCEEDED(result) == (texture != nullptr));
    if (texture == nullptr)
        return;
    D3DSURFACE_DESC desc{};
    Require(SUCCEEDED(texture->GetLevelDesc(0, &desc)));
    Require(desc.Width >= 1 && desc.Width <= kTextureLimit);
    Require(desc.Height >= 1 && desc.Height <= kTextureLimit);
    Require(texture->GetLevelCount() >= 1);
    texture->Release();
}

void Describe(const void* data, UINT size)
{
    D3DXIMAGE_INFO info{};
    const HRESULT result = D3DXGetImageInfoFromFileInMemory(data, size, &info);
    Require(result == D3D_OK || result == D3DXERR_INVALIDDATA ||
            (size == 0 && result == D3DERR_INVALIDCALL));
    Require(FAILED(result) || (info.Width > 0 && info.Height > 0 && info.MipLevels > 0));
}

void MakeAsTheEngineDoes(const void* data, UINT size)
{
    IDirect3DTexture9* texture = nullptr;
    const HRESULT result = D3DXCreateTextureFromFileInMemoryEx(
        &Device(), data, size, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
        D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &texture);
    CheckMade(result, texture);
}

void MakeKeyedAtFileSize(const void* data, UINT size)
{
    IDirect3DTexture9* texture = nullptr;
    D3DXIMAGE_INFO info{};
    const HRESULT result = D3DXCreateTextureFromFileInMemoryEx(
        &Device(), data, size, D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, D3DX_FROM_FILE, 0,
        D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, D3DX_FILTER_POINT, D3DX_FILTER_BOX, 0xFF000000, &info,
        nullptr, &texture);
    CheckMade(result, texture);
}

void MakeCube(const void* data, UINT size)
{
    IDirect3DCubeTexture9* cube = nullptr;
    const HRESULT result = D3DXCreateCubeTextureFromFileInMemory(&Device(), data, size, &cube);
    CheckMade(result, cube);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto bytes = static_cast<UINT>(size);
    Describe(data, bytes);
    MakeAsTheEngineDoes(data, bytes);
    MakeKeyedAtFileSize(data, bytes);
    MakeCube(data, bytes);
    Require(Device().LiveResourceCount(D3DPOOL_MANAGED) == 0);
    Require(Device().LiveResourceCount(D3DPOOL_DEFAULT) == 0);
    return 0;
}
