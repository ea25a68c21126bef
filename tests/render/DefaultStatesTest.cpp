/*
 * Checks what the renderer writes to the Direct3D device for its default states by reading back
 * what the device then holds. The three tables of expected values serve twice: the fixture
 * overwrites the listed states with a junk value, then the tests call SetDefaultStates and compare
 * the device with the same tables. Transforms, material, the reused screen camera and anisotropic
 * filtering have tests of their own. Screen width and anisotropy are globals that outlive a test,
 * so the teardown resets the settings.
 */
#include "Render/PBaseCamera.h"
#include "Render/PRender.h"
#include "core/ConfigSettings.h"
#include "tests/support/RenderTestHost.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

struct RenderStateCase
{
    D3DRENDERSTATETYPE state;
    DWORD value;
};

struct StageStateCase
{
    DWORD stage;
    D3DTEXTURESTAGESTATETYPE type;
    DWORD value;
};

struct SamplerStateCase
{
    DWORD sampler;
    D3DSAMPLERSTATETYPE type;
    DWORD value;
};

constexpr D3DCOLOR kAmbient = 0xFF7F7F7F;
constexpr D3DCOLOR kFog = 0xFF405060;

// An entry here is both scrambled in SetUp and checked afterwards, so a listed state that
// SetDefaultStates does not write fails the test. The fog distances are floats while a render
// state is a DWORD, hence FloatToDWORD to match what the device holds.
const RenderStateCase kRenderStates[] = {
    {D3DRS_SPECULARENABLE, FALSE},
    {D3DRS_LIGHTING, TRUE},
    {D3DRS_ALPHABLENDENABLE, FALSE},
    {D3DRS_ZENABLE, D3DZB_TRUE},
    {D3DRS_ZWRITEENABLE, TRUE},
    {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
    {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
    {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
    {D3DRS_DITHERENABLE, TRUE},
    {D3DRS_CLIPPING, TRUE},
    {D3DRS_CULLMODE, D3DCULL_CCW},
    {D3DRS_AMBIENT, kAmbient},
    {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL},
    {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL},
    {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL},
    {D3DRS_FOGENABLE, FALSE},
    {D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR},
    {D3DRS_FOGDENSITY, FloatToDWORD(0.0f)},
    {D3DRS_FOGSTART, FloatToDWORD(50.0f)},
    {D3DRS_FOGEND, FloatToDWORD(180.0f)}, // 0.9 x "distance" 200
    {D3DRS_FOGCOLOR, kFog},
};

// Stage 0 multiplies texture by diffuse colour, and the disabled colour operation of stage 1 ends
// the cascade there. The arguments of disabled operations are listed too, because code that later
// enables only the operation would inherit them.
const StageStateCase kStageStates[] = {
    {0, D3DTSS_COLOROP, D3DTOP_MODULATE}, {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
    {0, D3DTSS_COLORARG2, D3DTA_DIFFUSE}, {0, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
    {0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE}, {0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
    {1, D3DTSS_COLOROP, D3DTOP_DISABLE},  {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
    {1, D3DTSS_COLORARG1, D3DTA_TEXTURE}, {1, D3DTSS_COLORARG2, D3DTA_CURRENT},
    {1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE}, {1, D3DTSS_ALPHAARG2, D3DTA_CURRENT},
    {2, D3DTSS_COLOROP, D3DTOP_DISABLE},  {2, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
};

const SamplerStateCase kSamplerStates[] = {
    {0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP},  {0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP},
    {1, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP}, {1, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP},
    {0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR},   {0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR},
    {0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR},   {1, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR},
    {1, D3DSAMP_MINFILTER, D3DTEXF_LINEAR},   {1, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR},
};

// A value no state of the tables takes, so every state must be set to pass.
constexpr DWORD kScrambled = 0x5A;

class DefaultStatesTest : public ::testing::Test
{
protected:
    // The colours are stored before the scrambling, so even if a setter wrote to the device at
    // once, that value is overwritten and only SetDefaultStates can bring it back.
    void SetUp() override
    {
        render.StoreAmbient(kAmbient, 0.5f, 0.5f, 0.5f);
        render.SetFogColour(kFog);
        for (const RenderStateCase& test : kRenderStates)
            device.SetRenderState(test.state, kScrambled);
        for (const StageStateCase& test : kStageStates)
            device.SetTextureStageState(test.stage, test.type, kScrambled);
        for (const SamplerStateCase& test : kSamplerStates)
            device.SetSamplerState(test.sampler, test.type, kScrambled);
        device.SetFVF(0);
    }
    void TearDown() override { ResetConfigSettings(); }

    // Must stay ahead of render and device, which are references taken from it, as members are
    // built in declaration order. Its 800 x 600 size gives the 4:3 aspect and the screen
    // projection expected below.
    RenderTestHost host{800, 600};
    CPRender& render = host.Render();
    D3DDevice& device = host.Device();
};

// D3DMATRIX has no equality operator, so the device's matrix is converted first. There is no
// tolerance, so the expected matrix is built with D3DX from the very arguments the renderer should
// use.
void ExpectMatrixEqual(const D3DMATRIX& actual, const D3DXMATRIX& expected)
{
    EXPECT_EQ(D3DXMATRIX(actual), expected);
}

} // namespace

TEST_F(DefaultStatesTest, EveryRenderStateIsSet)
{
    render.SetDefaultStates();
    for (const RenderStateCase& test : kRenderStates)
        EXPECT_EQ(device.State().RenderState(test.state), test.value)
            << "render state " << test.state;
}

TEST_F(DefaultStatesTest, EveryStageAndSamplerStateIsSet)
{
    render.SetDefaultStates();
    for (const StageStateCase& test : kStageStates)
        EXPECT_EQ(device.State().StageState(test.stage, test.type), test.value)
            << "stage " << test.stage << " state " << test.type;
    for (const SamplerStateCase& test : kSamplerStates)
        EXPECT_EQ(device.State().SamplerState(test.sampler, test.type), test.value)
            << "sampler " << test.sampler << " state " << test.type;
    EXPECT_EQ(device.State().fvf, CPRenderVertex::kFVF);
}

TEST_F(DefaultStatesTest, TransformsMaterialAndScreenCamera)
{
    render.SetDefaultStates();

    D3DXMATRIX view;
    const D3DXVECTOR3 eye(0, 0, 14.5f), target(0, 0, 0), up(0, 0, 1);
    D3DXMatrixLookAtLH(&view, &eye, &target, &up);
    ExpectMatrixEqual(device.State().Transform(D3DTS_VIEW), view);
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, 1.0995574f, 4.0f / 3.0f, 0.1f, 1000.0f);
    ExpectMatrixEqual(device.State().Transform(D3DTS_PROJECTION), projection);

    const D3DMATERIAL9& material = device.State().material;
    EXPECT_FLOAT_EQ(material.Diffuse.r, 1.0f);
    EXPECT_FLOAT_EQ(material.Ambient.a, 1.0f);
    EXPECT_FLOAT_EQ(material.Specular.g, 0.3f);
    EXPECT_FLOAT_EQ(material.Specular.a, 1.0f);
    EXPECT_FLOAT_EQ(material.Emissive.b, 0.0f);
    EXPECT_FLOAT_EQ(material.Power, 10.0f);

    const CPViewSlot* slot = render.FindViewSlot(CPRender::kScreenCameraKey);
    ASSERT_NE(slot, nullptr);
    ASSERT_TRUE(slot->camera.IsSet());
    D3DXMATRIX ortho;
    // Bottom is 600 and top is 0, so y runs downwards: x maps to 2x/800 - 1 and y to 1 - 2y/600,
    // which takes (0, 0) to (-1, 1).
    D3DXMatrixOrthoOffCenterLH(&ortho, 0, 800, 600, 0, 0, 1);
    EXPECT_EQ(slot->camera->GetProjectionMatrix(), ortho);
    // The screen's top-left pixel lands on the top-left of clip space.
    D3DXVECTOR3 corner;
    const D3DXVECTOR3 topLeft(0, 0, 0);
    D3DXVec3TransformCoord(&corner, &topLeft, &ortho);
    EXPECT_EQ(corner, D3DXVECTOR3(-1, 1, 0));
}

TEST_F(DefaultStatesTest, EachLevelReusesTheScreenCamera)
{
    render.SetDefaultStates();
    const CPBaseCamera* first = render.FindViewSlot(CPRender::kScreenCameraKey)->camera.Get();
    // A new width between the two calls shows that the camera object is kept while its projection
    // is rebuilt: _11 goes from 2/800 = 0.0025 to 2/1024, about 0.00195.
    g_ScreenWidth = 1024;
    render.SetDefaultStates();
    const CPViewSlot* slot = render.FindViewSlot(CPRender::kScreenCameraKey);
    EXPECT_EQ(slot->camera.Get(), first);
    EXPECT_EQ(slot->useCount, 2);
    EXPECT_FLOAT_EQ(slot->camera->GetProjectionMatrix()._11, 2.0f / 1024.0f);
}

TEST_F(DefaultStatesTest, AnisotropicFilteringFollowsTheSetting)
{
    // The setting acts as a fraction of the capability: 0.3 x 16 = 4.8 is expected as 5, so the
    // product is not truncated, and 2.0 x 16 = 32 is capped at 16.
    const struct
    {
        float aniso;
        int capability;
        DWORD maxAnisotropy;
    } cases[] = {{0.5f, 16, 8}, {0.3f, 16, 5}, {2.0f, 16, 16}, {1.0f, 4, 4}};
    for (const auto& test : cases)
    {
        g_Aniso = test.aniso;
        render.SetMaxAnisotropy(test.capability);
        render.SetSamplerFilters();
        const D3DDeviceState& state = device.State();
        EXPECT_EQ(state.SamplerState(0, D3DSAMP_MAGFILTER), D3DTEXF_ANISOTROPIC) << test.aniso;
        EXPECT_EQ(state.SamplerState(0, D3DSAMP_MINFILTER), D3DTEXF_ANISOTROPIC) << test.aniso;
        EXPECT_EQ(state.SamplerState(0, D3DSAMP_MIPFILTER), D3DTEXF_LINEAR) << test.aniso;
        EXPECT_EQ(state.SamplerState(0, D3DSAMP_MAXANISOTROPY), test.maxAnisotropy) << test.aniso;
        EXPECT_EQ(state.SamplerState(1, D3DSAMP_MINFILTER), D3DTEXF_LINEAR) << test.aniso;
    }
    // The capability is still 4 from the last case, so the zero setting alone has to bring back
    // linear filtering.
    g_Aniso = 0.0f;
    render.SetSamplerFilters();
    EXPECT_EQ(device.State().SamplerState(0, D3DSAMP_MINFILTER), D3DTEXF_LINEAR);
}
