/*
 * These tests check the fixed-function state that a device stores: render, stage and sampler
 * states, transforms, lights, material, viewport, vertex format and bound textures. A typical test
 * sets a value, reads it back through the COM getter and often compares it with the device's own
 * State() record, so that the two views cannot drift apart. Others pin the defaults and the
 * refusal of codes or indices out of range. The D3D9TypesTest cases need no device: they fix
 * structure layouts, constant values and the conversion between floats and DWORDs.
 */
#include "tests/support/ComRef.h"

#include "platform/d3d9/D3DDevice.h"
#include "platform/d3d9/D3DTexture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <tuple>
#include <utility>

namespace
{

class D3DDeviceStateTest : public ::testing::Test
{
protected:
    // The viewport test depends on this size, which is the initial viewport and the limit for
    // later ones.
    ComRef<D3DDevice> device{CreateTestDevice(320, 240)};
};

// Fills the matrix row by row with consecutive numbers: Numbered(5) runs from 5 at _11 to 20 at
// _44. All sixteen entries differ, so a transposed or partly copied matrix cannot compare equal.
D3DMATRIX Numbered(float start)
{
    D3DMATRIX matrix{};
    for (int i = 0; i < 16; ++i)
    {
        matrix.m[i / 4][i % 4] = start + static_cast<float>(i);
    }
    return matrix;
}

// Exact comparison is right here because the matrices are stored and returned, not computed, and
// the values used are whole numbers that a float holds exactly.
bool SameMatrix(const D3DMATRIX& a, const D3DMATRIX& b)
{
    for (int i = 0; i < 16; ++i)
    {
        if (a.m[i / 4][i % 4] != b.m[i / 4][i % 4])
        {
            return false;
        }
    }
    return true;
}

// A valid light that the tests store as it is or spoil in one field. Fields not named stay zero.
D3DLIGHT9 PointLight()
{
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_POINT;
    light.Diffuse = {0.5f, 0.25f, 1.0f, 1.0f};
    light.Position = {1.0f, 2.0f, 3.0f};
    light.Range = 100.0f;
    light.Attenuation0 = 1.0f;
    return light;
}

} // namespace

TEST(D3D9TypesTest, RecordsKeepTheRealLayout)
{
    // The offsets follow from 4-byte fields without padding: the type takes 4 bytes and three
    // colours take 48, which puts Position at 52. Direction comes 12 bytes later at 64 and Range
    // at 76. Having no padding is also what lets later tests compare whole lights with memcmp.
    EXPECT_EQ(sizeof(D3DLIGHT9), 104u);
    EXPECT_EQ(offsetof(D3DLIGHT9, Diffuse), 4u);
    EXPECT_EQ(offsetof(D3DLIGHT9, Position), 52u);
    EXPECT_EQ(offsetof(D3DLIGHT9, Direction), 64u);
    EXPECT_EQ(offsetof(D3DLIGHT9, Range), 76u);
    EXPECT_EQ(offsetof(D3DLIGHT9, Phi), 100u);
    // Four colours of 16 bytes and one float make 68; the viewport is six 4-byte fields.
    EXPECT_EQ(sizeof(D3DMATERIAL9), 68u);
    EXPECT_EQ(sizeof(D3DVIEWPORT9), 24u);
}

TEST(D3D9TypesTest, ConstantsHaveTheDocumentedValues)
{
    EXPECT_EQ(D3DTS_WORLD, 256u);
    EXPECT_EQ(D3DTS_WORLDMATRIX(3), 259u);
    // The four characters D, X, T, 1 are packed with the first in the lowest byte: 0x44, 0x58,
    // 0x54, 0x31.
    EXPECT_EQ(D3DFMT_DXT1, 0x31545844u);
    // 0x002 + 0x010 + 0x040 + 0x080 + 0x200 = 0x2D2, the vertex format that the buffer and device
    // tests write as a plain number.
    EXPECT_EQ(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2, 0x2D2u);
    EXPECT_EQ(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, 0x144u);
    EXPECT_EQ(D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK, 0x2800u);
    EXPECT_EQ(D3DCOLOR_ARGB(0x12, 0x34, 0x56, 0x78), 0x12345678u);
}

TEST(D3D9TypesTest, FloatStatesTravelAsBitPatterns)
{
    // Render states are DWORDs, so a float is passed as its bits and not converted to an integer:
    // 1.0f becomes 0x3F800000, not 1.
    EXPECT_EQ(FloatToDWORD(1.0f), 0x3F800000u);
    EXPECT_EQ(FloatToDWORD(50.0f), 0x42480000u);
    EXPECT_EQ(DWORDToFloat(FloatToDWORD(-0.125f)), -0.125f);
}

TEST_F(D3DDeviceStateTest, RenderStatesStartAtTheirDefaults)
{
    const std::pair<D3DRENDERSTATETYPE, DWORD> defaults[] = {
        {D3DRS_ZENABLE, D3DZB_TRUE},
        {D3DRS_ZWRITEENABLE, TRUE},
        {D3DRS_LIGHTING, TRUE},
        {D3DRS_CULLMODE, D3DCULL_CCW},
        {D3DRS_SRCBLEND, D3DBLEND_ONE},
        {D3DRS_DESTBLEND, D3DBLEND_ZERO},
        {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
        {D3DRS_ALPHABLENDENABLE, FALSE},
        {D3DRS_FOGENABLE, FALSE},
        {D3DRS_FOGEND, FloatToDWORD(1.0f)},
        {D3DRS_FOGDENSITY, FloatToDWORD(1.0f)},
        {D3DRS_AMBIENT, 0},
        {D3DRS_CLIPPING, TRUE},
        {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
        {D3DRS_COLORWRITEENABLE, 0xF},
        {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},
    };
    for (const auto& [state, expected] : defaults)
    {
        // Starts from a value that is no default in the table, so a getter that returned D3D_OK
        // without writing would be caught even where the default is 0.
        DWORD value = 0xDEADBEEF;
        EXPECT_EQ(device->GetRenderState(state, &value), D3D_OK) << state;
        EXPECT_EQ(value, expected) << state;
    }
}

TEST_F(D3DDeviceStateTest, RenderStatesReadBackWhatWasSet)
{
    const std::pair<D3DRENDERSTATETYPE, DWORD> settings[] = {
        {D3DRS_LIGHTING, FALSE},
        {D3DRS_ZENABLE, D3DZB_FALSE},
        {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
        {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
        {D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR},
        {D3DRS_FOGSTART, FloatToDWORD(50.0f)},
        {D3DRS_FOGEND, FloatToDWORD(900.0f)},
        {D3DRS_FOGCOLOR, 0xFF204060},
        {D3DRS_AMBIENT, 0xFF7F7F7F},
        {D3DRS_BLENDOPALPHA, D3DBLENDOP_MAX},
    };
    // Sets all the states before reading any, so a state that overwrote another one's slot would
    // show up in the second loop.
    for (const auto& [state, value] : settings)
    {
        ASSERT_EQ(device->SetRenderState(state, value), D3D_OK) << state;
    }
    for (const auto& [state, value] : settings)
    {
        DWORD stored = 0;
        EXPECT_EQ(device->GetRenderState(state, &stored), D3D_OK);
        EXPECT_EQ(stored, value) << state;
        EXPECT_EQ(device->State().RenderState(state), value) << state;
    }
    // The typed reader turns the stored bits back into the float that was set.
    EXPECT_EQ(device->State().RenderStateFloat(D3DRS_FOGSTART), 50.0f);
}

TEST_F(D3DDeviceStateTest, CodesThatNameNoRenderStateAreRefused)
{
    DWORD value = 0;
    // These values include 0, gaps in the numbering such as 10 and 138, and 210, one past the last
    // state, D3DRS_BLENDOPALPHA. Both the setter and the getter must refuse them.
    for (DWORD code : {0u, 1u, 10u, 138u, 210u, 4096u})
    {
        const auto state = static_cast<D3DRENDERSTATETYPE>(code);
        EXPECT_EQ(device->SetRenderState(state, 1), D3DERR_INVALIDCALL) << code;
        EXPECT_EQ(device->GetRenderState(state, &value), D3DERR_INVALIDCALL) << code;
    }
    EXPECT_EQ(device->GetRenderState(D3DRS_LIGHTING, nullptr), D3DERR_INVALIDCALL);
}

TEST_F(D3DDeviceStateTest, TextureStageStatesHaveDefaultsAndRoundTrip)
{
    DWORD value = 0;
    device->GetTextureStageState(0, D3DTSS_COLOROP, &value);
    // The colour operation defaults by stage: stage 0 modulates and stage 1 is disabled, so a
    // single default for all stages would fail here.
    EXPECT_EQ(value, D3DTOP_MODULATE);
    device->GetTextureStageState(1, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, D3DTOP_DISABLE);
    device->GetTextureStageState(0, D3DTSS_ALPHAOP, &value);
    EXPECT_EQ(value, D3DTOP_SELECTARG1);
    device->GetTextureStageState(5, D3DTSS_TEXCOORDINDEX, &value);
    // The default coordinate set is the stage's own number, hence 5 for stage 5.
    EXPECT_EQ(value, 5u);

    const std::tuple<DWORD, D3DTEXTURESTAGESTATETYPE, DWORD> settings[] = {
        {0, D3DTSS_COLOROP, D3DTOP_SELECTARG1},
        {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
        {0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
        {1, D3DTSS_COLORARG2, D3DTA_CURRENT | D3DTA_COMPLEMENT},
        {7, D3DTSS_RESULTARG, D3DTA_TEMP},
    };
    for (const auto& [stage, type, set] : settings)
    {
        ASSERT_EQ(device->SetTextureStageState(stage, type, set), D3D_OK);
        EXPECT_EQ(device->GetTextureStageState(stage, type, &value), D3D_OK);
        EXPECT_EQ(value, set);
        EXPECT_EQ(device->State().StageState(stage, type), set);
    }
    // Stages run from 0 to 7; the table above uses 7, the last valid one, and 8 is refused. Type
    // 12 falls in a gap of the stage state numbering.
    EXPECT_EQ(device->SetTextureStageState(8, D3DTSS_COLOROP, D3DTOP_ADD), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetTextureStageState(0, static_cast<D3DTEXTURESTAGESTATETYPE>(12), 0),
              D3DERR_INVALIDCALL);
}

TEST_F(D3DDeviceStateTest, SamplerStatesHaveDefaultsAndRoundTrip)
{
    DWORD value = 0;
    device->GetSamplerState(0, D3DSAMP_ADDRESSU, &value);
    EXPECT_EQ(value, D3DTADDRESS_WRAP);
    device->GetSamplerState(3, D3DSAMP_MAGFILTER, &value);
    EXPECT_EQ(value, D3DTEXF_POINT);
    device->GetSamplerState(3, D3DSAMP_MAXANISOTROPY, &value);
    EXPECT_EQ(value, 1u);

    const std::tuple<DWORD, D3DSAMPLERSTATETYPE, DWORD> settings[] = {
        {0, D3DSAMP_MAGFILTER, D3DTEXF_ANISOTROPIC},
        {0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR},
        {0, D3DSAMP_MAXANISOTROPY, 8},
        {1, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP},
        {15, D3DSAMP_BORDERCOLOR, 0xFF00FF00},
    };
    for (const auto& [sampler, type, set] : settings)
    {
        ASSERT_EQ(device->SetSamplerState(sampler, type, set), D3D_OK);
        EXPECT_EQ(device->GetSamplerState(sampler, type, &value), D3D_OK);
        EXPECT_EQ(value, set);
        EXPECT_EQ(device->State().SamplerState(sampler, type), set);
    }
    // Samplers run from 0 to 15, twice as many as stages; the table sets 15 and this is the first
    // index past it. Sampler state types start at 1, so type 0 is refused too.
    EXPECT_EQ(device->SetSamplerState(16, D3DSAMP_MAGFILTER, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetSamplerState(0, static_cast<D3DSAMPLERSTATETYPE>(0), 1),
              D3DERR_INVALIDCALL);
}

TEST_F(D3DDeviceStateTest, TransformsStartAsIdentityAndRoundTrip)
{
    // Filled with other numbers beforehand, so the identity found below must have been written by
    // GetTransform.
    D3DMATRIX matrix = Numbered(5.0f);
    ASSERT_EQ(device->GetTransform(D3DTS_VIEW, &matrix), D3D_OK);
    D3DMATRIX identity{};
    identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
    EXPECT_TRUE(SameMatrix(matrix, identity));

    for (D3DTRANSFORMSTATETYPE state :
         {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION, D3DTS_TEXTURE0, D3DTS_WORLDMATRIX(255)})
    {
        // Starts the matrix at the state's own code, so each transform gets different content:
        // D3DTS_VIEW starts at 2, D3DTS_WORLD at 256 and world matrix 255 at 511.
        const D3DMATRIX set = Numbered(static_cast<float>(state));
        ASSERT_EQ(device->SetTransform(state, &set), D3D_OK) << state;
        D3DMATRIX stored{};
        EXPECT_EQ(device->GetTransform(state, &stored), D3D_OK);
        EXPECT_TRUE(SameMatrix(stored, set)) << state;
        EXPECT_TRUE(SameMatrix(device->State().Transform(state), set)) << state;
    }
    // 24 is one past the last texture transform and 512 one past world matrix 255; the others lie
    // outside the named codes.
    for (DWORD code : {0u, 1u, 4u, 24u, 512u})
    {
        EXPECT_EQ(device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(code), &identity),
                  D3DERR_INVALIDCALL)
            << code;
    }
}

TEST_F(D3DDeviceStateTest, MultiplyTransformPremultipliesTheCurrentMatrix)
{
    D3DMATRIX scale{};
    scale._11 = 2.0f;
    scale._22 = 3.0f;
    scale._33 = 4.0f;
    scale._44 = 1.0f;
    D3DMATRIX translate{};
    translate._11 = translate._22 = translate._33 = translate._44 = 1.0f;
    translate._41 = 10.0f;
    device->SetTransform(D3DTS_WORLD, &translate);
    ASSERT_EQ(device->MultiplyTransform(D3DTS_WORLD, &scale), D3D_OK);
    // The new matrix goes on the left: scale * translate. Then _41 is the last row of scale (0, 0,
    // 0, 1) times the first column of translate (1, 0, 0, 10), which is 10. In the other order the
    // translation would be scaled too and _41 would be 20.
    const D3DMATRIX world = device->State().Transform(D3DTS_WORLD);
    EXPECT_EQ(world._11, 2.0f);
    EXPECT_EQ(world._41, 10.0f);
}

TEST_F(D3DDeviceStateTest, LightsAreStoredAndEnabled)
{
    const D3DLIGHT9 light = PointLight();
    // Light indices may be sparse: 29 is set with no lower light defined.
    ASSERT_EQ(device->SetLight(29, &light), D3D_OK);
    D3DLIGHT9 stored{};
    ASSERT_EQ(device->GetLight(29, &stored), D3D_OK);
    EXPECT_EQ(std::memcmp(&stored, &light, sizeof(D3DLIGHT9)), 0);

    // Starts as TRUE so that the FALSE below must come from the device: setting a light does not
    // switch it on.
    BOOL enabled = TRUE;
    EXPECT_EQ(device->GetLightEnable(29, &enabled), D3D_OK);
    EXPECT_EQ(enabled, FALSE);
    EXPECT_EQ(device->LightEnable(29, TRUE), D3D_OK);
    EXPECT_EQ(device->GetLightEnable(29, &enabled), D3D_OK);
    EXPECT_EQ(enabled, TRUE);
    EXPECT_TRUE(device->State().LightEnabled(29));
    // Asking the State() record about a light that was never set gives false, while GetLightEnable
    // refuses such an index, as the next test shows.
    EXPECT_FALSE(device->State().LightEnabled(28));
}

TEST_F(D3DDeviceStateTest, LightsNeverSetAreUnknownUntilEnabled)
{
    D3DLIGHT9 light{};
    BOOL enabled = FALSE;
    EXPECT_EQ(device->GetLight(3, &light), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->GetLightEnable(3, &enabled), D3DERR_INVALIDCALL);

    // LightEnable creates a missing light even when it is told to switch it off. The light gets
    // the default: directional, white diffuse with alpha 0, pointing along +z. From then on
    // GetLight succeeds.
    ASSERT_EQ(device->LightEnable(3, FALSE), D3D_OK);
    ASSERT_EQ(device->GetLight(3, &light), D3D_OK);
    EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_EQ(light.Diffuse.r, 1.0f);
    EXPECT_EQ(light.Diffuse.a, 0.0f);
    EXPECT_EQ(light.Direction.z, 1.0f);
    EXPECT_FALSE(device->State().LightEnabled(3));
}

TEST_F(D3DDeviceStateTest, InvalidLightsAreRefused)
{
    D3DLIGHT9 light = PointLight();
    light.Type = static_cast<D3DLIGHTTYPE>(0);
    EXPECT_EQ(device->SetLight(0, &light), D3DERR_INVALIDCALL);
    // Starts again from the valid light, so that the negative range is the one thing wrong with
    // it.
    light = PointLight();
    light.Range = -1.0f;
    EXPECT_EQ(device->SetLight(0, &light), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetLight(0, nullptr), D3DERR_INVALIDCALL);
}

TEST_F(D3DDeviceStateTest, MaterialRoundTrips)
{
    D3DMATERIAL9 material{};
    material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    material.Specular = {0.3f, 0.3f, 0.3f, 1.0f};
    material.Power = 10.0f;
    ASSERT_EQ(device->SetMaterial(&material), D3D_OK);
    D3DMATERIAL9 stored{};
    ASSERT_EQ(device->GetMaterial(&stored), D3D_OK);
    // The material is seventeen floats without padding, so comparing bytes compares exactly the
    // fields.
    EXPECT_EQ(std::memcmp(&stored, &material, sizeof(material)), 0);
}

TEST_F(D3DDeviceStateTest, ViewportCoversTheBackBufferAndStaysInside)
{
    D3DVIEWPORT9 viewport{};
    ASSERT_EQ(device->GetViewport(&viewport), D3D_OK);
    EXPECT_EQ(viewport.Width, 320u);
    EXPECT_EQ(viewport.Height, 240u);
    EXPECT_EQ(viewport.MaxZ, 1.0f);

    // Fields are X, Y, width, height and the depth range. The right edge is 10 + 300 = 310 of 320
    // and the bottom 20 + 200 = 220 of 240. The next viewport reaches 10 + 320 = 330 and is
    // refused, although its width alone would fit.
    const D3DVIEWPORT9 inside = {10, 20, 300, 200, 0.0f, 0.5f};
    EXPECT_EQ(device->SetViewport(&inside), D3D_OK);
    EXPECT_EQ(device->State().viewport.Y, 20u);
    const D3DVIEWPORT9 outside = {10, 20, 320, 200, 0.0f, 1.0f};
    EXPECT_EQ(device->SetViewport(&outside), D3DERR_INVALIDCALL);
    // The refused call leaves the earlier viewport in place.
    EXPECT_EQ(device->State().viewport.Width, 300u);
}

TEST_F(D3DDeviceStateTest, FvfRoundTrips)
{
    DWORD fvf = 0;
    ASSERT_EQ(device->SetFVF(0x2D2), D3D_OK);
    ASSERT_EQ(device->GetFVF(&fvf), D3D_OK);
    EXPECT_EQ(fvf, 0x2D2u);
}

TEST_F(D3DDeviceStateTest, BoundTexturesAreReferencedByTheDevice)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(
        device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
        D3D_OK);
    ASSERT_EQ(device->SetTexture(1, texture), D3D_OK);
    EXPECT_EQ(device->State().textures[1], texture);
    // Three references: the creator's, the device's for slot 1 and the one just added, which is
    // given back at once.
    EXPECT_EQ(texture->AddRef(), 3u);
    texture->Release();

    IDirect3DBaseTexture9* bound = nullptr;
    ASSERT_EQ(device->GetTexture(1, &bound), D3D_OK);
    EXPECT_EQ(bound, texture);
    // GetTexture adds a reference that the caller must release; afterwards the creator's and the
    // device's remain.
    EXPECT_EQ(bound->Release(), 2u);

    EXPECT_EQ(device->SetTexture(1, nullptr), D3D_OK);
    // Clearing the slot dropped the device's reference, so this release is the last one and frees
    // the texture, which the live count confirms.
    EXPECT_EQ(texture->Release(), 0u);
    EXPECT_EQ(device->LiveResourceCount(D3DPOOL_MANAGED), 0u);
    EXPECT_EQ(device->SetTexture(16, nullptr), D3DERR_INVALIDCALL);
}

TEST_F(D3DDeviceStateTest, CapabilitiesCanBeChangedByATest)
{
    D3DCAPS9 caps{};
    ASSERT_EQ(device->GetDeviceCaps(&caps), D3D_OK);
    EXPECT_EQ(caps.MaxAnisotropy, 16u);
    // GetDeviceCaps filled a local structure, so this change has no effect on the device until
    // SetCaps hands it back.
    caps.MaxAnisotropy = 4;
    device->SetCaps(caps);
    D3DCAPS9 changed{};
    device->GetDeviceCaps(&changed);
    EXPECT_EQ(changed.MaxAnisotropy, 4u);
}
