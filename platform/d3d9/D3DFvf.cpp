/*
 * Adds up the size of a vertex from the bits of its format code: the position first, then the
 * optional parts, then the texture coordinate sets. For example, D3DFVF_XYZ with a normal and one
 * default texture set is 12 + 12 + 8 = 32 bytes.
 */
#include "platform/d3d9/D3DFvf.h"

namespace
{

constexpr UINT kFloatBytes = 4;
constexpr UINT kMaxTextureSets = 8;
constexpr DWORD kTextureFormatShift = 16;
constexpr DWORD kTextureFormatBits = 2;
constexpr DWORD kTextureFormatMask = 3;

UINT PositionBytes(DWORD fvf)
{
    // The position kinds are values of one masked field, not separate flags, so they are compared
    // whole. Each blend weight adds one float to the three coordinates: D3DFVF_XYZB2 is 5 floats.
    switch (fvf & D3DFVF_POSITION_MASK)
    {
    case D3DFVF_XYZ:
        return 3 * kFloatBytes;
    case D3DFVF_XYZRHW:
    case D3DFVF_XYZW:
    case D3DFVF_XYZB1:
        return 4 * kFloatBytes;
    case D3DFVF_XYZB2:
        return 5 * kFloatBytes;
    case D3DFVF_XYZB3:
        return 6 * kFloatBytes;
    case D3DFVF_XYZB4:
        return 7 * kFloatBytes;
    case D3DFVF_XYZB5:
        return 8 * kFloatBytes;
    default:
        return 0;
    }
}

UINT TextureSetBytes(DWORD fvf, UINT set)
{
    // Each set has a two-bit size code, starting at bit 16: set 1 is read from bits 18 and 19. A
    // set whose code is none of the three named ones has two floats.
    switch ((fvf >> (kTextureFormatShift + kTextureFormatBits * set)) & kTextureFormatMask)
    {
    case D3DFVF_TEXTUREFORMAT1:
        return kFloatBytes;
    case D3DFVF_TEXTUREFORMAT3:
        return 3 * kFloatBytes;
    case D3DFVF_TEXTUREFORMAT4:
        return 4 * kFloatBytes;
    default:
        return 2 * kFloatBytes;
    }
}

} // namespace

UINT D3DFvfVertexSize(DWORD fvf)
{
    UINT size = PositionBytes(fvf);
    const DWORD oneFloatParts[] = {D3DFVF_PSIZE, D3DFVF_DIFFUSE, D3DFVF_SPECULAR};
    for (const DWORD part : oneFloatParts)
    {
        if ((fvf & part) != 0)
        {
            size += kFloatBytes;
        }
    }
    if ((fvf & D3DFVF_NORMAL) != 0)
    {
        size += 3 * kFloatBytes;
    }
    const UINT sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    // The count field can hold more than 8, so the cap keeps the shift in TextureSetBytes within
    // the 32 bits of the code; set 7 reads bits 30 and 31.
    for (UINT set = 0; set < sets && set < kMaxTextureSets; ++set)
    {
        size += TextureSetBytes(fvf, set);
    }
    return size;
}
