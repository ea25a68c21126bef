/*
 * Checks the vertex size computed from a flexible vertex format and the rule that a vertex buffer
 * created with a format must hold at least one such vertex.
 */
#include "tests/support/ComRef.h"

#include "platform/d3d9/D3DDevice.h"
#include "platform/d3d9/D3DFvf.h"

#include <gtest/gtest.h>

TEST(D3DFvf, VertexSizeAddsEachPartOfTheFormat)
{
    struct Case
    {
        DWORD fvf;
        UINT size;
    };
    // Sizes are sums of 4-byte parts. Position, normal, two colours and two texture pairs give 12
    // + 12 + 4 + 4 + 16 = 48; three blend weights add 12 to a position, and a point size adds 4.
    // Texture coordinates count as two floats unless a size flag says otherwise.
    const Case cases[] = {
        {0, 0},
        {D3DFVF_XYZ, 12},
        {D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, 28},
        {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2, 48},
        {D3DFVF_XYZB3 | D3DFVF_PSIZE, 28},
        {D3DFVF_XYZB5 | D3DFVF_NORMAL, 44},
        {D3DFVF_XYZW, 16},
        {D3DFVF_XYZ | D3DFVF_TEX3 | D3DFVF_TEXCOORDSIZE1(0) | D3DFVF_TEXCOORDSIZE3(1) |
             D3DFVF_TEXCOORDSIZE4(2),
         12 + 4 + 12 + 16},
        {D3DFVF_XYZ | D3DFVF_TEX8, 12 + 8 * 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fvf);
        EXPECT_EQ(D3DFvfVertexSize(c.fvf), c.size);
    }
}

TEST(D3DFvf, AVertexBufferOfAFormatMustHoldOneVertex)
{
    ComRef<D3DDevice> device{CreateTestDevice()};
    // This format takes 48 bytes per vertex, so 47 is one byte short.
    const DWORD fvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2;
    ComRef<IDirect3DVertexBuffer9> refused;

    EXPECT_EQ(device->CreateVertexBuffer(47, D3DUSAGE_WRITEONLY, fvf, D3DPOOL_MANAGED,
                                         refused.Out(), nullptr),
              D3DERR_INVALIDCALL);

    ComRef<IDirect3DVertexBuffer9> oneVertex;
    EXPECT_EQ(device->CreateVertexBuffer(48, D3DUSAGE_WRITEONLY, fvf, D3DPOOL_MANAGED,
                                         oneVertex.Out(), nullptr),
              D3D_OK);
    ComRef<IDirect3DVertexBuffer9> notAMultiple;
    // Two spare bytes are accepted: the length needs to hold one vertex, not be a multiple of its
    // size.
    EXPECT_EQ(device->CreateVertexBuffer(50, D3DUSAGE_WRITEONLY, fvf, D3DPOOL_MANAGED,
                                         notAMultiple.Out(), nullptr),
              D3D_OK);
    ComRef<IDirect3DVertexBuffer9> withoutFormat;
    // With format 0 there is no vertex size to compare with, so even one byte is enough.
    EXPECT_EQ(device->CreateVertexBuffer(1, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED,
                                         withoutFormat.Out(), nullptr),
              D3D_OK);
}
