/*
 * These tests drive a device through loss and reset, and check how devices are created from the
 * Direct3D object. Loss is simulated by setters on the device: it first reports D3DERR_DEVICELOST,
 * then D3DERR_DEVICENOTRESET once marked resettable, and a successful Reset returns it to D3D_OK.
 * Reset is refused while default pool resources or the back buffer are still held, so the tests
 * release those before trying again. A recorder attached to the device shows which draws and
 * clears got through.
 */
#include "tests/support/ComRef.h"
#include "tests/support/D3DDrawRecorder.h"

#include "platform/d3d9/D3DDevice.h"
#include "platform/d3d9/D3DPresentation.h"

#include <gtest/gtest.h>

namespace
{

class D3DDeviceLossTest : public ::testing::Test
{
protected:
    // Declared before the device so that it is destroyed after the fixture's device reference,
    // since the device is given its address.
    D3DDrawRecorder recorder;
    ComRef<D3DDevice> device{CreateTestDevice(640, 480)};

    // Copies the device's current parameters and changes just the size, so a Reset that fails does
    // so for its size or for the device's state.
    D3DPRESENT_PARAMETERS Parameters(UINT width, UINT height) const
    {
        D3DPRESENT_PARAMETERS parameters = device->PresentationParameters();
        parameters.BackBufferWidth = width;
        parameters.BackBufferHeight = height;
        return parameters;
    }

    // The order matters: the device must be lost before it can be marked resettable. Afterwards
    // TestCooperativeLevel answers D3DERR_DEVICENOTRESET, the state in which a lost device accepts
    // Reset.
    void LoseAndMakeResettable()
    {
        device->SetDeviceLost(true);
        device->SetDeviceResettable();
    }
};

} // namespace

TEST_F(D3DDeviceLossTest, LostDeviceReportsLossAndDropsItsDraws)
{
    device->SetRecorder(&recorder);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    device->SetDeviceLost(true);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);

    // Twelve floats are 48 bytes: three vertices at the stride of 16 passed below, enough for one
    // triangle.
    const float vertices[12] = {};
    // Scene, draw and clear calls still return D3D_OK on a lost device, so a caller learns of the
    // loss from Present or TestCooperativeLevel, not from its draws. The empty recorder proves
    // that the work was dropped.
    EXPECT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, vertices, 16), D3D_OK);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
    EXPECT_EQ(device->EndScene(), D3D_OK);
    EXPECT_TRUE(recorder.Draws().empty());
    EXPECT_TRUE(recorder.Clears().empty());

    D3DPRESENT_PARAMETERS parameters = Parameters(640, 480);
    // Lost but not yet resettable: Reset reports the loss itself, even with valid parameters.
    EXPECT_EQ(device->Reset(&parameters), D3DERR_DEVICELOST);
}

TEST_F(D3DDeviceLossTest, ResetWaitsForDefaultPoolResourcesToGo)
{
    // Held as a raw pointer so that the test can release it between the two resets.
    IDirect3DVertexBuffer9* dynamic = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(480, D3DUSAGE_DYNAMIC, 0x2D2, D3DPOOL_DEFAULT, &dynamic,
                                         nullptr),
              D3D_OK);
    ComRef<IDirect3DTexture9> managed;
    ASSERT_EQ(
        device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, managed.Out(), nullptr),
        D3D_OK);
    LoseAndMakeResettable();
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);

    D3DPRESENT_PARAMETERS parameters = Parameters(640, 480);
    EXPECT_EQ(device->Reset(&parameters), D3DERR_INVALIDCALL);
    // The refused Reset changes nothing, so the same parameters succeed once the default pool
    // buffer is gone. It is not counted either: ResetCount is 1 at the end.
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);

    dynamic->Release();
    EXPECT_EQ(device->Reset(&parameters), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(device->ResetCount(), 1u);
    // The managed texture was alive through both resets and did not block them; it must still be
    // usable afterwards.
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(managed->LockRect(0, &locked, nullptr, 0), D3D_OK);
    managed->UnlockRect(0);
}

TEST_F(D3DDeviceLossTest, ResetRestoresDefaultStateAndTheNewSize)
{
    // Moves several kinds of state away from their defaults, so that the checks after Reset cannot
    // pass merely because nothing was changed.
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetFVF(0x2D2);
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Direction = {0.0f, 0.0f, -1.0f};
    device->SetLight(0, &light);
    ComRef<IDirect3DTexture9> texture;
    device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture.Out(), nullptr);
    device->SetTexture(0, texture.Get());

    LoseAndMakeResettable();
    D3DPRESENT_PARAMETERS parameters = Parameters(800, 600);
    ASSERT_EQ(device->Reset(&parameters), D3D_OK);

    EXPECT_EQ(device->State().RenderState(D3DRS_LIGHTING), TRUE);
    EXPECT_EQ(device->State().fvf, 0u);
    EXPECT_TRUE(device->State().lights.empty());
    EXPECT_EQ(device->State().textures[0], nullptr);
    // Two means the test's own reference plus the one just added: Reset gave up the device's
    // reference to the bound texture as well as clearing the slot.
    EXPECT_EQ(texture->AddRef(), 2u);
    texture->Release();
    EXPECT_EQ(device->State().viewport.Width, 800u);
    ComRef<IDirect3DSurface9> backBuffer;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, backBuffer.Out());
    D3DSURFACE_DESC desc{};
    backBuffer->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 800u);
    EXPECT_EQ(desc.Height, 600u);
}

TEST_F(D3DDeviceLossTest, ResetIsRefusedWhileTheBackBufferIsHeld)
{
    ComRef<IDirect3DSurface9> backBuffer;
    // The device is not lost here. The reference taken on the back buffer is enough to refuse the
    // Reset.
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, backBuffer.Out()), D3D_OK);
    D3DPRESENT_PARAMETERS parameters = Parameters(640, 480);
    EXPECT_EQ(device->Reset(&parameters), D3DERR_INVALIDCALL);
    // This is the ComRef's own Reset, which drops the back buffer reference; the next line is the
    // device's.
    backBuffer.Reset();
    EXPECT_EQ(device->Reset(&parameters), D3D_OK);
}

TEST_F(D3DDeviceLossTest, AFailedResetLeavesTheDeviceLostWithItsOldBackBuffer)
{
    // Sets known limits so that the first two sizes exceed them by exactly one. The third is
    // within both limits and must fail with E_OUTOFMEMORY instead: at four bytes a pixel it would
    // need 1 GiB.
    D3DCAPS9 caps = D3DDefaultCaps();
    caps.MaxTextureWidth = 16384;
    caps.MaxTextureHeight = 16384;
    device->SetCaps(caps);
    const struct
    {
        UINT width;
        UINT height;
        HRESULT result;
    } resets[] = {
        {16385, 480, D3DERR_INVALIDCALL},
        {640, 16385, D3DERR_INVALIDCALL},
        {16384, 16384, E_OUTOFMEMORY},
    };
    for (const auto& reset : resets)
    {
        LoseAndMakeResettable();
        D3DPRESENT_PARAMETERS parameters = Parameters(reset.width, reset.height);
        EXPECT_EQ(device->Reset(&parameters), reset.result) << reset.width << "x" << reset.height;
        EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
        // Scoped to one round, so the reference is gone before the next Reset. Held longer, it
        // would cause D3DERR_INVALIDCALL and hide the E_OUTOFMEMORY expected in the last round.
        ComRef<IDirect3DSurface9> backBuffer;
        ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, backBuffer.Out()), D3D_OK);
        D3DSURFACE_DESC desc{};
        backBuffer->GetDesc(&desc);
        EXPECT_EQ(desc.Width, 640u);
        EXPECT_EQ(desc.Height, 480u);
    }
    // Failed resets are not counted, and after three of them the device can still be reset
    // normally.
    EXPECT_EQ(device->ResetCount(), 0u);
    D3DPRESENT_PARAMETERS parameters = Parameters(800, 600);
    EXPECT_EQ(device->Reset(&parameters), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
}

TEST_F(D3DDeviceLossTest, ResetChecksThePresentationParameters)
{
    D3DPRESENT_PARAMETERS parameters = Parameters(0, 480);
    EXPECT_EQ(device->Reset(&parameters), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->Reset(nullptr), D3DERR_INVALIDCALL);
}

TEST_F(D3DDeviceLossTest, TheLostStateCanEndWithoutAReset)
{
    device->SetDeviceLost(true);
    // Clearing the lost flag directly brings the device back to D3D_OK with no Reset in between.
    device->SetDeviceLost(false);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
}

TEST(D3DCreationTest, DevicesComeFromTheDirect3DObject)
{
    // 31 is one less than D3D_SDK_VERSION; a version mismatch yields null, not an error code.
    EXPECT_EQ(Direct3DCreate9(31), nullptr);
    ComRef<IDirect3D9> direct3D(Direct3DCreate9(D3D_SDK_VERSION));
    ASSERT_TRUE(direct3D);
    EXPECT_EQ(direct3D->GetAdapterCount(), 1u);

    D3DPRESENT_PARAMETERS parameters;
    parameters.BackBufferWidth = 1024;
    parameters.BackBufferHeight = 768;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D16;
    ComRef<IDirect3DDevice9> device;
    ASSERT_EQ(direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                     D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters,
                                     device.Out()),
              D3D_OK);
    // The test set neither of these fields, yet after creation the caller's structure holds a
    // definite format and one back buffer.
    EXPECT_EQ(parameters.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(parameters.BackBufferCount, 1u);
    ComRef<IDirect3D9> owner;
    ASSERT_EQ(device->GetDirect3D(owner.Out()), D3D_OK);
    EXPECT_EQ(owner.Get(), direct3D.Get());
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(device->GetDisplayMode(0, &mode), D3D_OK);
    EXPECT_EQ(mode.Width, 1024u);
}

TEST(D3DCreationTest, InvalidPresentationParametersAreRefused)
{
    ComRef<IDirect3D9> direct3D(Direct3DCreate9(D3D_SDK_VERSION));
    // Works on a copy because CreateDevice takes the parameters through a non-const pointer, so
    // the shared valid set stays as it was. A device that does get created is released at once and
    // only the result is returned.
    const auto create = [&](const D3DPRESENT_PARAMETERS& given)
    {
        D3DPRESENT_PARAMETERS parameters = given;
        IDirect3DDevice9* device = nullptr;
        const HRESULT result =
            direct3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &parameters, &device);
        if (device != nullptr)
        {
            device->Release();
        }
        return result;
    };
    D3DPRESENT_PARAMETERS valid;
    valid.BackBufferWidth = 64;
    valid.BackBufferHeight = 64;
    // The baseline must succeed first; each case below changes it in one respect, so the refusal
    // can be put down to that change.
    EXPECT_EQ(create(valid), D3D_OK);

    D3DPRESENT_PARAMETERS noSize = valid;
    noSize.BackBufferWidth = 0;
    EXPECT_EQ(create(noSize), D3DERR_INVALIDCALL);
    D3DPRESENT_PARAMETERS fullScreenUnknown = valid;
    // Full screen with the back buffer format left unset, which the windowed baseline is allowed
    // to do.
    fullScreenUnknown.Windowed = FALSE;
    EXPECT_EQ(create(fullScreenUnknown), D3DERR_INVALIDCALL);
    D3DPRESENT_PARAMETERS badDepth = valid;
    badDepth.EnableAutoDepthStencil = TRUE;
    badDepth.AutoDepthStencilFormat = D3DFMT_A8R8G8B8;
    EXPECT_EQ(create(badDepth), D3DERR_INVALIDCALL);
    D3DPRESENT_PARAMETERS tooManyBuffers = valid;
    tooManyBuffers.BackBufferCount = 4;
    EXPECT_EQ(create(tooManyBuffers), D3DERR_INVALIDCALL);
    // There is one adapter, so 0 is the only valid index; the out pointer is null as well.
    EXPECT_EQ(direct3D->CreateDevice(1, D3DDEVTYPE_HAL, nullptr, 0, &valid, nullptr),
              D3DERR_INVALIDCALL);
}
