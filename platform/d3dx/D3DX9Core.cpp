/*
 * Creates byte buffers, adds up vertex sizes from format flags, and moves points between object
 * space and a viewport. Projecting and unprojecting build the same combined matrix and apply
 * opposite viewport formulas, so a change to one must be mirrored in the other.
 */
#include "platform/d3dx/D3DX9Core.h"

#include "platform/d3dx/D3DXByteBuffer.h"

#include <new>

namespace
{

// The blended formats add one to five 4-byte values to the 12 bytes of x, y and z, so D3DFVF_XYZB3
// takes 12 + 12 = 24. A format without a known position counts as 0.
UINT PositionSize(DWORD fvf)
{
    switch (fvf & D3DFVF_POSITION_MASK)
    {
    case D3DFVF_XYZ:
        return 12;
    case D3DFVF_XYZRHW:
    case D3DFVF_XYZW:
    case D3DFVF_XYZB1:
        return 16;
    case D3DFVF_XYZB2:
        return 20;
    case D3DFVF_XYZB3:
        return 24;
    case D3DFVF_XYZB4:
        return 28;
    case D3DFVF_XYZB5:
        return 32;
    default:
        return 0;
    }
}

// Each set has a two-bit code starting at bit 16, so set 1 is read from bits 18 and 19. Two-float
// coordinates have code 0 and take the default of 8 bytes.
UINT TexCoordSetSize(DWORD fvf, DWORD set)
{
    switch ((fvf >> (set * 2 + 16)) & 3)
    {
    case D3DFVF_TEXTUREFORMAT1:
        return 4;
    case D3DFVF_TEXTUREFORMAT3:
        return 12;
    case D3DFVF_TEXTUREFORMAT4:
        return 16;
    default:
        return 8;
    }
}

// Points are row vectors, so the matrices must be multiplied in the order world, view, projection.
// The running product is both input and output of each multiplication.
D3DXMATRIX ObjectToClip(const D3DXMATRIX* projection, const D3DXMATRIX* view,
                        const D3DXMATRIX* world)
{
    D3DXMATRIX combined;
    D3DXMatrixIdentity(&combined);
    for (const D3DXMATRIX* matrix : {world, view, projection})
    {
        if (matrix != nullptr)
        {
            D3DXMatrixMultiply(&combined, &combined, matrix);
        }
    }
    return combined;
}

} // namespace

HRESULT D3DXCreateBuffer(DWORD numBytes, ID3DXBuffer** buffer)
{
    if (buffer == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    try
    {
        *buffer = new D3DXByteBuffer(numBytes);
    }
    catch (const std::bad_alloc&)
    {
        *buffer = nullptr;
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}

// A vertex with D3DFVF_XYZ, a normal and one two-float coordinate set takes 12 + 12 + 8 = 32
// bytes.
UINT D3DXGetFVFVertexSize(DWORD fvf)
{
    UINT size = PositionSize(fvf);
    size += (fvf & D3DFVF_NORMAL) != 0 ? 12 : 0;
    size += (fvf & D3DFVF_PSIZE) != 0 ? 4 : 0;
    size += (fvf & D3DFVF_DIFFUSE) != 0 ? 4 : 0;
    size += (fvf & D3DFVF_SPECULAR) != 0 ? 4 : 0;
    const DWORD sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    for (DWORD set = 0; set < sets; ++set)
    {
        size += TexCoordSetSize(fvf, set);
    }
    return size;
}

D3DXVECTOR3* D3DXVec3Project(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DVIEWPORT9* viewport,
                             const D3DXMATRIX* projection, const D3DXMATRIX* view,
                             const D3DXMATRIX* world)
{
    const D3DXMATRIX toClip = ObjectToClip(projection, view, world);
    D3DXVECTOR3 clip;
    D3DXVec3TransformCoord(&clip, v, &toClip);
    if (viewport != nullptr)
    {
        // In a 640x480 viewport at the origin, (0.5, 0.5) becomes x = 1.5 * 640 / 2 = 480 and y =
        // 0.5 * 480 / 2 = 120. Y is flipped because viewport rows run downwards.
        clip.x = static_cast<float>(viewport->X) + (1.0f + clip.x) * viewport->Width / 2.0f;
        clip.y = static_cast<float>(viewport->Y) + (1.0f - clip.y) * viewport->Height / 2.0f;
        clip.z = viewport->MinZ + clip.z * (viewport->MaxZ - viewport->MinZ);
    }
    *out = clip;
    return out;
}

D3DXVECTOR3* D3DXVec3Unproject(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DVIEWPORT9* viewport,
                               const D3DXMATRIX* projection, const D3DXMATRIX* view,
                               const D3DXMATRIX* world)
{
    const D3DXMATRIX toClip = ObjectToClip(projection, view, world);
    D3DXMATRIX fromClip;
    // The combined matrix must be invertible for the point to be recovered.
    D3DXMatrixInverse(&fromClip, nullptr, &toClip);
    D3DXVECTOR3 clip = *v;
    if (viewport != nullptr)
    {
        // Undoes the mapping: x = 480 in a 640-wide viewport at 0 gives 960 / 640 - 1 = 0.5.
        // Width, height and depth range are divisors here and must not be zero.
        clip.x = 2.0f * (v->x - static_cast<float>(viewport->X)) / viewport->Width - 1.0f;
        clip.y = 1.0f - 2.0f * (v->y - static_cast<float>(viewport->Y)) / viewport->Height;
        clip.z = (v->z - viewport->MinZ) / (viewport->MaxZ - viewport->MinZ);
    }
    D3DXVec3TransformCoord(out, &clip, &fromClip);
    return out;
}
