// D3DDevice: the vertex format, the vertex streams and the index buffer.

#include "platform/d3d9/D3DDevice.h"

#include "platform/d3d9/D3DBinding.h"

HRESULT D3DDevice::SetFVF(DWORD fvf)
{
    // The format bits are stored as given, with no check of the combination.
    m_state.fvf = fvf;
    return D3D_OK;
}

HRESULT D3DDevice::GetFVF(DWORD* fvf)
{
    if (fvf == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    *fvf = m_state.fvf;
    return D3D_OK;
}

HRESULT D3DDevice::SetStreamSource(UINT streamNumber, IDirect3DVertexBuffer9* streamData,
                                   UINT offsetInBytes, UINT stride)
{
    // The stream number is a direct subscript below, so the range test has to come first:
    // D3DMAXSTREAMS - 1 is the last one accepted.
    if (streamNumber >= D3DMAXSTREAMS)
    {
        return D3DERR_INVALIDCALL;
    }
    D3DStreamBinding& stream = m_state.streams[streamNumber];
    // The buffer, offset and stride are replaced together, and none of them is checked against the
    // others here.
    D3DRebind(stream.buffer, streamData);
    stream.offset = offsetInBytes;
    stream.stride = stride;
    return D3D_OK;
}

HRESULT D3DDevice::GetStreamSource(UINT streamNumber, IDirect3DVertexBuffer9** streamData,
                                   UINT* offsetInBytes, UINT* stride)
{
    // streamData is not tested here but passed on to D3DHandOut, whose result becomes the return
    // value. The offset and stride are written before that call, so they are filled in whatever it
    // returns.
    if (streamNumber >= D3DMAXSTREAMS || offsetInBytes == nullptr || stride == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    const D3DStreamBinding& stream = m_state.streams[streamNumber];
    *offsetInBytes = stream.offset;
    *stride = stream.stride;
    return D3DHandOut(stream.buffer, streamData);
}

HRESULT D3DDevice::SetIndices(IDirect3DIndexBuffer9* indexData)
{
    D3DRebind(m_state.indices, indexData);
    return D3D_OK;
}

HRESULT D3DDevice::GetIndices(IDirect3DIndexBuffer9** indexData)
{
    // The null check on indexData, if one is wanted, is left to D3DHandOut, as in GetStreamSource.
    return D3DHandOut(m_state.indices, indexData);
}
