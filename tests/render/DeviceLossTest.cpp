/*
 * Takes a device through loss and reset the way a host would, with three listeners logging what
 * they hear. Afterwards a buffer made before the loss must still lock and the loading screen must
 * still draw with a texture.
 */
#include "Render/PDeviceListener.h"
#include "Render/PRender.h"
#include "tests/render/TestImages.h"
#include "tests/support/RenderTestHost.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

class OrderListener : public CPDeviceListener
{
public:
    OrderListener(char name, std::string& log) : m_name(name), m_log(&log) {}
    void OnLostDevice() override { *m_log += std::string("L") + m_name; }
    void OnResetDevice() override { *m_log += std::string("R") + m_name; }

private:
    char m_name;
    std::string* m_log;
};

} // namespace

// The host's duty: tell every listener of the loss, reset, tell them of the
// reset. The renderer's own resources live in the managed pool and survive.
TEST(DeviceLoss, ListenersHearOfLossAndResetAroundASuccessfulReset)
{
    TempFolder folder;
    folder.WriteFile("Data/Textures/back2.jpg", MakeJpeg(8, 8, 0x101010));
    folder.WriteFile("Data/Textures/load.tga", MakeTga(8, 8, 0xFF00FF00));
    RenderTestHost host;
    D3DDevice& device = host.Device();
    CPRender& render = host.Render();
    const std::vector<CPRenderVertex> vertices(3);
    const std::vector<CPRenderIndex> indices = {0, 1, 2};
    CPStaticBuffer* buffer = render.GetStaticBuffer("tri", vertices.data(), indices.data(), 3, 3);
    // Drawn once before the loss, so that whatever the loading screen sets up on first use has to
    // come through the reset.
    render.DrawLoadingScreen(10);
    std::string log;
    OrderListener first('1', log);
    OrderListener second('2', log);
    OrderListener third('3', log);

    device.SetDeviceLost(true);
    EXPECT_EQ(device.TestCooperativeLevel(), D3DERR_DEVICELOST);
    device.SetDeviceResettable();
    ASSERT_EQ(device.TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // Has to come before Reset, which Direct3D 9 refuses while default-pool resources are still
    // held; listeners use this call to let go of theirs.
    NotifyDeviceLost();
    D3DPRESENT_PARAMETERS parameters = device.PresentationParameters();
    ASSERT_EQ(device.Reset(&parameters), D3D_OK);
    NotifyDeviceReset();

    EXPECT_EQ(log, "L1L2L3R1R2R3");
    EXPECT_EQ(device.TestCooperativeLevel(), D3D_OK);
    void* data = nullptr;
    EXPECT_EQ(buffer->vertexBuffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
    buffer->vertexBuffer->Unlock();
    // Recording starts only now, so the two draws counted belong to the second loading screen and
    // not to the one before the loss.
    const D3DDrawRecorder& recorder = host.RecordDraws();
    render.DrawLoadingScreen(20);
    ASSERT_EQ(recorder.Draws().size(), 2u);
    EXPECT_NE(recorder.Draws()[0].state.textures[0], nullptr);
}
