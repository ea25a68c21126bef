#pragma once
// D3DX textures from image files in memory. JPEG is decoded with
// libjpeg-turbo, PNG, TGA and BMP with stb_image, all into D3DFMT_A8R8G8B8
// (bytes B, G, R, A in memory); DDS files are read by us and keep their own
// format (uncompressed formats and DXT1/3/5 blocks as stored, cube maps with
// six faces, mip chains).
//
// Sizes: D3DX_DEFAULT (or 0) takes the image's size rounded up to powers of
// two, D3DX_DEFAULT_NONPOW2 and D3DX_FROM_FILE keep it, any other value is
// used as given (the image is resampled with a box filter). Mip levels:
// D3DX_DEFAULT (or 0) makes a full chain, D3DX_FROM_FILE takes the file's,
// any other value is used as given; levels the file lacks are made with a box
// filter. DDS pixels in formats other than A8R8G8B8 and X8R8G8B8 are never
// resampled: they keep the file's size and at most the file's levels. A
// non-zero colour key turns every pixel of that exact ARGB colour
// into transparent black. Format D3DFMT_UNKNOWN or D3DFMT_FROM_FILE keeps the
// image's format; A8R8G8B8 and X8R8G8B8 may be asked of decoded images.
//
// Failures: D3DERR_INVALIDCALL for a missing device, output or data, a zero
// size or an unsupported format; D3DXERR_INVALIDDATA for data that no reader
// understands or that holds fewer pixels than its header promises;
// E_OUTOFMEMORY when the pixels cannot be held. Images larger than the
// device's textures can be (its MaxTextureWidth and MaxTextureHeight, at most
// 16384) are refused with E_OUTOFMEMORY before any pixel is decoded; a cube
// texture made from a plain image decodes and filters it once for all six
// faces.

#include "platform/d3d9/D3D9.h"

inline constexpr UINT D3DX_DEFAULT = static_cast<UINT>(-1);
inline constexpr UINT D3DX_DEFAULT_NONPOW2 = static_cast<UINT>(-2);
inline constexpr UINT D3DX_FROM_FILE = static_cast<UINT>(-3);
inline constexpr D3DFORMAT D3DFMT_FROM_FILE = static_cast<D3DFORMAT>(-3);

inline constexpr DWORD D3DX_FILTER_NONE = 1;
inline constexpr DWORD D3DX_FILTER_POINT = 2;
inline constexpr DWORD D3DX_FILTER_LINEAR = 3;
inline constexpr DWORD D3DX_FILTER_TRIANGLE = 4;
inline constexpr DWORD D3DX_FILTER_BOX = 5;
inline constexpr DWORD D3DX_FILTER_MIRROR_U = 0x10000;
inline constexpr DWORD D3DX_FILTER_MIRROR_V = 0x20000;
inline constexpr DWORD D3DX_FILTER_MIRROR_W = 0x40000;
inline constexpr DWORD D3DX_FILTER_MIRROR = 0x70000;
inline constexpr DWORD D3DX_FILTER_DITHER = 0x80000;
inline constexpr DWORD D3DX_FILTER_DITHER_DIFFUSION = 0x100000;
inline constexpr DWORD D3DX_FILTER_SRGB_IN = 0x200000;
inline constexpr DWORD D3DX_FILTER_SRGB_OUT = 0x400000;
inline constexpr DWORD D3DX_FILTER_SRGB = 0x600000;

enum D3DXIMAGE_FILEFORMAT : DWORD
{
    D3DXIFF_BMP = 0,
    D3DXIFF_JPG = 1,
    D3DXIFF_TGA = 2,
    D3DXIFF_PNG = 3,
    D3DXIFF_DDS = 4,
    D3DXIFF_PPM = 5,
    D3DXIFF_DIB = 6,
    D3DXIFF_HDR = 7,
    D3DXIFF_PFM = 8,
};

struct D3DXIMAGE_INFO
{
    UINT Width;
    UINT Height;
    UINT Depth;
    UINT MipLevels;
    D3DFORMAT Format;
    D3DRESOURCETYPE ResourceType;
    D3DXIMAGE_FILEFORMAT ImageFileFormat;
};

struct PALETTEENTRY
{
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};

HRESULT D3DXGetImageInfoFromFileInMemory(const void* srcData, UINT srcDataSize,
                                         D3DXIMAGE_INFO* srcInfo);

HRESULT D3DXCreateTextureFromFileInMemory(IDirect3DDevice9* device, const void* srcData,
                                          UINT srcDataSize, IDirect3DTexture9** texture);

HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* srcData,
                                            UINT srcDataSize, UINT width, UINT height,
                                            UINT mipLevels, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, DWORD filter, DWORD mipFilter,
                                            D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                            PALETTEENTRY* palette, IDirect3DTexture9** texture);

// A cube map from a DDS cube map file, or from a plain image used for all six
// faces.
HRESULT D3DXCreateCubeTextureFromFileInMemory(IDirect3DDevice9* device, const void* srcData,
                                              UINT srcDataSize,
                                              IDirect3DCubeTexture9** cubeTexture);

HRESULT D3DXCreateCubeTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* srcData,
                                                UINT srcDataSize, UINT size, UINT mipLevels,
                                                DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                                DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                                D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette,
                                                IDirect3DCubeTexture9** cubeTexture);
