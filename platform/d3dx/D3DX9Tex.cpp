/*
 * Makes 2D and cube textures from image files held in memory. The short entry points fill in
 * defaults and call their Ex forms, which pack the arguments into a request and hand it to
 * BuildTexture. There a builder reads the data first, and a small lambda then picks the kind of
 * texture to make from it. Asking for image information alone skips the builder and creates no
 * texture.
 */
#include "platform/d3dx/D3DX9Tex.h"

#include "platform/d3dx/D3DXFileReader.h"
#include "platform/d3dx/D3DXTextureBuilder.h"

#include <new>

namespace
{

// Shared by both kinds of texture: Texture is the interface to return, and Create is the final
// step that fills it in. The output is null if reading fails, so callers don't see an old pointer.
template <class Texture, class Create>
HRESULT BuildTexture(IDirect3DDevice9* device, const void* srcData, UINT srcDataSize,
                     const D3DXTextureRequest& request, D3DXIMAGE_INFO* srcInfo, Texture** texture,
                     Create create)
{
    if (texture == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    *texture = nullptr;
    // Covers the builder's construction, the reading and the creation, so running out of memory in
    // one of them becomes a result code instead of an exception crossing the API.
    try
    {
        D3DXTextureBuilder builder(device, request);
        const HRESULT read = builder.Read(srcData, srcDataSize);
        if (FAILED(read))
        {
            return read;
        }
        // Filled in after a successful read but before creation, so the caller may hold valid
        // image information even when the texture itself fails. A failed read leaves it untouched.
        if (srcInfo != nullptr)
        {
            *srcInfo = builder.FileInfo();
        }
        return create(builder, texture);
    }
    catch (const std::bad_alloc&)
    {
        return E_OUTOFMEMORY;
    }
}

} // namespace

HRESULT D3DXGetImageInfoFromFileInMemory(const void* srcData, UINT srcDataSize,
                                         D3DXIMAGE_INFO* srcInfo)
{
    if (srcData == nullptr || srcDataSize == 0 || srcInfo == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    return D3DXReadImageInfo(static_cast<const BYTE*>(srcData), srcDataSize, srcInfo);
}

// The defaults round the size up to powers of two and ask for a full mip chain, so a 100x60 image
// becomes 128x64. The colour key of 0 turns keying off.
HRESULT D3DXCreateTextureFromFileInMemory(IDirect3DDevice9* device, const void* srcData,
                                          UINT srcDataSize, IDirect3DTexture9** texture)
{
    return D3DXCreateTextureFromFileInMemoryEx(
        device, srcData, srcDataSize, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
        D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, texture);
}

HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* srcData,
                                            UINT srcDataSize, UINT width, UINT height,
                                            UINT mipLevels, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, DWORD filter, DWORD mipFilter,
                                            D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                            PALETTEENTRY*, IDirect3DTexture9** texture)
{
    // The values are matched to the request's fields by position. Several share the same integer
    // type, so a swapped pair would still compile; keep this order in step with the structure.
    const D3DXTextureRequest request{width, height, mipLevels, usage,   format,
                                     pool,  filter, mipFilter, colorKey};
    return BuildTexture(device, srcData, srcDataSize, request, srcInfo, texture,
                        [](D3DXTextureBuilder& builder, IDirect3DTexture9** made)
                        { return builder.CreateTexture(made); });
}

// Passes one size default where the 2D version passes two, since a cube face has a single edge
// length.
HRESULT D3DXCreateCubeTextureFromFileInMemory(IDirect3DDevice9* device, const void* srcData,
                                              UINT srcDataSize, IDirect3DCubeTexture9** cubeTexture)
{
    return D3DXCreateCubeTextureFromFileInMemoryEx(
        device, srcData, srcDataSize, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
        D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, cubeTexture);
}

HRESULT D3DXCreateCubeTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* srcData,
                                                UINT srcDataSize, UINT size, UINT mipLevels,
                                                DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                                DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                                D3DXIMAGE_INFO* srcInfo, PALETTEENTRY*,
                                                IDirect3DCubeTexture9** cubeTexture)
{
    // The edge length serves as both width and height, which keeps the requested faces square.
    const D3DXTextureRequest request{size, size,   mipLevels, usage,   format,
                                     pool, filter, mipFilter, colorKey};
    return BuildTexture(device, srcData, srcDataSize, request, srcInfo, cubeTexture,
                        [](D3DXTextureBuilder& builder, IDirect3DCubeTexture9** made)
                        { return builder.CreateCubeTexture(made); });
}
