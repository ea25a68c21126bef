/*
 * Creates effect pools and effects; for an effect it checks the arguments, trims the source text,
 * and leaves the parsing to FxEffect::Create.
 */
#include "platform/d3dx/D3DX9Effect.h"

#include "platform/d3dx/D3DXByteBuffer.h"
#include "platform/d3dx/FxEffect.h"

#include <new>
#include <string>

HRESULT D3DXCreateEffectPool(ID3DXEffectPool** pool)
{
    if (pool == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    *pool = new FxEffectPool;
    return D3D_OK;
}

HRESULT D3DXCreateEffect(IDirect3DDevice9* device, const void* srcData, UINT srcDataLength,
                         const D3DXMACRO*, ID3DXInclude*, DWORD, ID3DXEffectPool* pool,
                         ID3DXEffect** effect, ID3DXBuffer** compilationErrors)
{
    // Cleared before the argument checks, so even a refused call leaves no stale pointer for the
    // caller to read or release.
    if (compilationErrors != nullptr)
    {
        *compilationErrors = nullptr;
    }
    if (device == nullptr || srcData == nullptr || srcDataLength == 0 || effect == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    *effect = nullptr;
    try
    {
        std::string error;
        std::string_view text(static_cast<const char*>(srcData), srcDataLength);
        // Text stops at the first zero byte, which drops a terminator counted in the length.
        // Without one, find returns npos and substr keeps everything.
        text = text.substr(0, text.find('\0'));
        const HRESULT result = FxEffect::Create(device, text, pool, effect, &error);
        if (FAILED(result) && compilationErrors != nullptr)
        {
            *compilationErrors = D3DXByteBuffer::FromText(error);
        }
        return result;
    }
    catch (const std::bad_alloc&)
    {
        return E_OUTOFMEMORY;
    }
}
