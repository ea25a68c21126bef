/*
 * Checks three D3DX core helpers against values worked out by hand: vertex sizes from FVF codes,
 * projection to and from screen space, and byte buffers. The tests are independent and need no
 * device. The projection cases go from a point on the view axis, through a bare viewport mapping,
 * to a full round trip.
 */
#include "tests/support/ComRef.h"

#include "platform/d3dx/D3DX9Core.h"

#include <gtest/gtest.h>

TEST(D3DX9CoreTest, VertexSizesFollowTheFormat)
{
    // Sizes add up by component: XYZB2 with a normal is 12 + 8 + 12 = 32, and XYZRHW with a
    // three-float and a one-float coordinate set is 16 + 12 + 4 = 32.
    const std::pair<DWORD, UINT> cases[] = {
        {0x2D2, 48},
        {0x144, 28},
        {D3DFVF_XYZ | D3DFVF_DIFFUSE, 16},
        {D3DFVF_XYZB2 | D3DFVF_NORMAL, 32},
        {D3DFVF_XYZ | D3DFVF_PSIZE | D3DFVF_SPECULAR, 20},
        {D3DFVF_XYZRHW | D3DFVF_TEX2 | D3DFVF_TEXCOORDSIZE3(0) | D3DFVF_TEXCOORDSIZE1(1), 32},
        {D3DFVF_XYZW | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE4(0), 32},
    };
    for (const auto& [fvf, size] : cases)
    {
        EXPECT_EQ(D3DXGetFVFVertexSize(fvf), size) << std::hex << fvf;
    }
}

TEST(D3DX9CoreTest, ProjectMapsClipSpaceIntoTheViewport)
{
    const D3DVIEWPORT9 viewport = {0, 0, 640, 480, 0.0f, 1.0f};
    D3DXMATRIX view;
    D3DXMatrixTranslation(&view, 0.0f, 0.0f, 5.0f);
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, 1.0f, 640.0f / 480.0f, 1.0f, 100.0f);
    const D3DXVECTOR3 onAxis(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 screen;
    D3DXVec3Project(&screen, &onAxis, &viewport, &projection, &view, nullptr);
    EXPECT_FLOAT_EQ(screen.x, 320.0f);
    EXPECT_FLOAT_EQ(screen.y, 240.0f);
    EXPECT_GT(screen.z, 0.0f);
    EXPECT_LT(screen.z, 1.0f);

    const D3DXVECTOR3 corner(1.0f, 1.0f, 0.0f);
    const D3DVIEWPORT9 offset = {10, 20, 100, 50, 0.0f, 1.0f};
    // Null matrices act as identity, leaving just the viewport: x = 10 + 100 * (1 + 1) / 2 = 110
    // and y = 20 + 50 * (1 - 1) / 2 = 20.
    D3DXVec3Project(&screen, &corner, &offset, nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(screen.x, 110.0f);
    EXPECT_FLOAT_EQ(screen.y, 20.0f);

    D3DXVECTOR3 back;
    D3DXVECTOR3 point(0.5f, -0.25f, 2.0f);
    D3DXVec3Project(&screen, &point, &viewport, &projection, &view, nullptr);
    D3DXVec3Unproject(&back, &screen, &viewport, &projection, &view, nullptr);
    EXPECT_NEAR(back.x, 0.5f, 1e-4f);
    EXPECT_NEAR(back.y, -0.25f, 1e-4f);
    // Depth gets a looser tolerance because perspective division squeezes distant z values
    // together, which magnifies rounding on the way back.
    EXPECT_NEAR(back.z, 2.0f, 1e-3f);
}

TEST(D3DX9CoreTest, BuffersHoldZeroedBytes)
{
    ComRef<ID3DXBuffer> buffer;
    ASSERT_EQ(D3DXCreateBuffer(16, buffer.Out()), D3D_OK);
    EXPECT_EQ(buffer->GetBufferSize(), 16u);
    EXPECT_EQ(static_cast<BYTE*>(buffer->GetBufferPointer())[15], 0);
    EXPECT_EQ(D3DXCreateBuffer(16, nullptr), D3DERR_INVALIDCALL);
}
