/*
 * These tests run video players against generated media files and check the texture, the entry in
 * the texture manager, the frame count and the captured sound. A test opens a file first, which
 * gives the player its texture, and then calls Play, which hands the player to the fixture's task
 * list and steps it until enough frames have arrived or the player has left the list. The helpers
 * then read pixels back from the texture and compare them with the quadrant colours. The global
 * g_ScreenBPP ties these steps together, since it decides both the texture format that Open picks
 * and the way TexturePixel decodes it.
 */
#include "Render/PAVIPlayer.h"
#include "Render/PAVIPlayer1.h"
#include "Render/PTexture.h"
#include "core/ConfigSettings.h"
#include "core/PTaskList.h"
#include "tests/media/MediaHost.h"
#include "tests/support/RenderTestHost.h"

#include <array>
#include <gtest/gtest.h>

namespace
{

using namespace std::chrono_literals;

// Allowed difference per 8-bit channel at 32 bits, because the decoded video only comes near the
// source colours.
constexpr int kColourTolerance = 12;

// Sets the global depth for one scope and puts the old value back on every way out, including the
// early return of a failed ASSERT. Declare it before the player, so that the player is destroyed
// while the test's depth still holds.
class ScreenDepth
{
public:
    // The initializer saves the old depth before the body overwrites it.
    explicit ScreenDepth(int bits) : m_previous(g_ScreenBPP) { g_ScreenBPP = bits; }
    ~ScreenDepth() { g_ScreenBPP = m_previous; }
    ScreenDepth(const ScreenDepth&) = delete;
    ScreenDepth& operator=(const ScreenDepth&) = delete;

private:
    int m_previous;
};

class VideoPlayerTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running without media files.
    void SetUp() override { ASSERT_TRUE(m_host.Ok()) << TestMediaFiles().error; }

    // Runs the player as a task until it leaves the list or `frames` frames reached it.
    void Play(CPAVIPlayer& player, int frames)
    {
        // The ASSERT on the next line returns from Play alone, so the calling test goes on to its
        // own checks even when the task could not be added.
        player.SetKey(CPAVIPlayer::kTaskKey);
        ASSERT_TRUE(m_tasks.AddTask(CPRefPtrT<CPTask>(&player)));
        // Each step updates the tasks and then drops the finished ones, which is what makes
        // Contains turn false at the end of a video. Asking for more frames than the video has
        // therefore waits for the player to leave the list.
        MediaHost::StepUntil(
            [this]
            {
                m_tasks.UpdateAll();
                m_tasks.RemoveFinished();
            },
            [&] { return !m_tasks.Contains(&player) || player.GetFrameCount() >= frames; });
    }

    // B, G, R of the texture's pixel at (x, y), from either texture format.
    static std::array<int, 3> TexturePixel(CPAVIPlayer& player, int x, int y)
    {
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(player.GetTexture()->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        // Rows are Pitch bytes apart, which can be more than the visible width times the pixel
        // size.
        const auto* row = static_cast<const std::uint8_t*>(locked.pBits) +
                          static_cast<std::size_t>(locked.Pitch) * y;
        std::array<int, 3> bgr{};
        // The format is taken from the current global depth, so this must still be the depth the
        // player was opened with.
        if (g_ScreenBPP == 32)
        {
            const std::uint8_t* pixel = row + 4 * x;
            bgr = {pixel[0], pixel[1], pixel[2]};
        }
        else
        {
            const std::uint8_t* pixel = row + 2 * x;
            const int value = pixel[0] | (pixel[1] << 8);
            // R5G6B5 keeps blue in the low five bits, green in the middle six and red in the top
            // five. The shifts bring them to the 8-bit scale: 0xF800 gives red 31 << 3 = 248, with
            // blue and green 0.
            bgr = {(value & 0x1F) << 3, ((value >> 5) & 0x3F) << 2, ((value >> 11) & 0x1F) << 3};
        }
        player.GetTexture()->UnlockRect(0);
        return bgr;
    }

    // Each quadrant's centre in the texture has its colour.
    static void ExpectQuadrants(CPAVIPlayer& player, int tolerance)
    {
        // The centres come from the video's rectangle and not from the texture size, because the
        // texture is rounded up to powers of two and its rest holds no picture.
        const RECT& video = player.GetVideoRect();
        const auto centres = QuadrantCentres(video.right, video.bottom);
        for (int quadrant = 0; quadrant < 4; ++quadrant)
        {
            const std::array<int, 3> bgr =
                TexturePixel(player, centres[quadrant][0], centres[quadrant][1]);
            const std::array<int, 3> expected = QuadrantBgr(quadrant);
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_NEAR(bgr[channel], expected[channel], tolerance)
                    << "quadrant " << quadrant << " channel " << channel << " depth "
                    << g_ScreenBPP;
        }
    }

    RenderTestHost m_render;
    MediaHost m_host;
    CPTaskList m_tasks;
};

// The result is strictly greater than the argument and at least 2, so an exact power moves up a
// step: 256 gives 512, while 240 gives 256. Zero and negative sizes give 2.
TEST(VideoPlayerSizeTest, NextPowerOfTwoIsAboveTheSize)
{
    const std::array<std::pair<int, int>, 9> cases{
        {{-3, 2}, {0, 2}, {1, 2}, {2, 4}, {3, 4}, {240, 256}, {256, 512}, {320, 512}, {511, 512}}};
    for (const auto& [n, power] : cases)
        EXPECT_EQ(CPAVIPlayer::NextPowerOfTwo(n), power) << n;
}

TEST_F(VideoPlayerTest, FramesReachTheTextureListedAsVideoInEitherDepth)
{
    for (const int depth : {32, 16})
    {
        ScreenDepth screen(depth);
        // A new player for each depth, destroyed at the end of the pass, so neither pass can reuse
        // the other's texture.
        CPAVIPlayer player;
        ASSERT_EQ(player.Open("video.ogv", true), S_OK) << depth;
        EXPECT_EQ(player.GetTextureWidth(), 128);
        EXPECT_EQ(player.GetTextureHeight(), 64);
        EXPECT_EQ(player.GetVideoRect().right, MediaTestFiles::kVideoWidth);
        EXPECT_EQ(player.GetVideoRect().bottom, MediaTestFiles::kVideoHeight);
        D3DSURFACE_DESC level{};
        player.GetTexture()->GetLevelDesc(0, &level);
        EXPECT_EQ(level.Format, depth == 32 ? D3DFMT_X8R8G8B8 : D3DFMT_R5G6B5);
        CPTexture* entry = m_render.Textures().Find("video");
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->GetTexture(), player.GetTexture());
        EXPECT_EQ(entry->GetName(), "VIDEO");
        Play(player, MediaTestFiles::kVideoFrames);
        EXPECT_EQ(player.GetFrameCount(), MediaTestFiles::kVideoFrames) << depth;
        // At 16 bits the five-bit channels lose up to 7 in the shift (255 becomes 248), hence the
        // extra 8, which makes 20.
        ExpectQuadrants(player, kColourTolerance + (depth == 16 ? 8 : 0));
    }
}

TEST_F(VideoPlayerTest, VideoPlayedOnceLeavesTheTaskListAtItsEndKeepingTheLastFrame)
{
    CPAVIPlayer player;
    ASSERT_EQ(player.Open("video.ogv", true), S_OK);
    // One frame more than the video holds can't be reached, so Play ends when the player leaves
    // the list.
    Play(player, MediaTestFiles::kVideoFrames + 1);
    EXPECT_FALSE(m_tasks.Contains(&player));
    EXPECT_EQ(player.GetFrameCount(), MediaTestFiles::kVideoFrames);
    EXPECT_EQ(m_render.Textures().Find("video")->GetTexture(), player.GetTexture());
}

TEST_F(VideoPlayerTest, PlayingFlagStartsTheVideoAgainAtItsEnd)
{
    CPAVIPlayer player;
    ASSERT_EQ(player.Open("video.ogv", true), S_OK);
    player.SetPlaying(true);
    // Twice the frame count can be reached only if the video starts over; without the flag the
    // player would leave the list after the first pass.
    Play(player, MediaTestFiles::kVideoFrames * 2);
    EXPECT_TRUE(m_tasks.Contains(&player));
    EXPECT_EQ(player.GetFrameCount(), MediaTestFiles::kVideoFrames * 2);
    // A repeating player does not end by itself, so the test ends it and lets the list drop it
    // before looking at IsActive.
    player.Finish();
    m_tasks.RemoveFinished();
    EXPECT_FALSE(player.IsActive());
}

TEST_F(VideoPlayerTest, TextureStaysForTheSameSizeAndDepthOnly)
{
    ScreenDepth screen(32);
    CPAVIPlayer player;
    ASSERT_EQ(player.Open("video.ogv", true), S_OK);
    IDirect3DTexture9* first = player.GetTexture();
    ASSERT_EQ(player.Open("sound.ogv", true), S_OK);
    EXPECT_EQ(player.GetTexture(), first);
    ASSERT_EQ(player.Open("large.ogv", true), S_OK);
    EXPECT_EQ(player.GetTextureWidth(), 512);
    EXPECT_EQ(player.GetTextureHeight(), 256);
    IDirect3DTexture9* large = player.GetTexture();
    // Set directly, as the guard above still restores the depth from before the test.
    g_ScreenBPP = 16;
    ASSERT_EQ(player.Open("large.ogv", true), S_OK);
    EXPECT_NE(player.GetTexture(), nullptr);
    D3DSURFACE_DESC level{};
    player.GetTexture()->GetLevelDesc(0, &level);
    // A new texture may get the address of the old one, so comparing pointers would prove nothing.
    // The format shows whether the texture fits the new depth.
    EXPECT_EQ(level.Format, D3DFMT_R5G6B5) << (player.GetTexture() == large ? "kept" : "new");
    EXPECT_EQ(m_render.Textures().Find("video")->GetTexture(), player.GetTexture());
}

TEST_F(VideoPlayerTest, MissingFileFailsAndLeavesTheTextureAlone)
{
    CPAVIPlayer player;
    ASSERT_EQ(player.Open("video.ogv", true), S_OK);
    IDirect3DTexture9* texture = player.GetTexture();
    // Cleared so that the report found below can only come from the failed Open.
    GetLog().ClearReports();
    EXPECT_EQ(player.Open("missing.ogv", true), VFW_E_NOT_FOUND);
    EXPECT_TRUE(MediaHost::Reported("PAVIPlayer"));
    EXPECT_EQ(player.GetTexture(), texture);
    EXPECT_EQ(m_render.Textures().Find("video")->GetTexture(), texture);
    // MAX_PATH counts the terminating null, so a name of that many characters is one too long.
    EXPECT_EQ(player.Open(std::string(MAX_PATH, 'v'), true), E_INVALIDARG);
}

TEST_F(VideoPlayerTest, MissingComponentsFailTheOpen)
{
    CPAVIPlayer player;
    SetMediaClassRegistered(CLSID_AMMultiMediaStream, false);
    EXPECT_EQ(player.Open("video.ogv", true), REGDB_E_CLASSNOTREG);
    // The EXPECT above does not leave the test on failure, so the global registration is put back
    // in either case.
    SetMediaClassRegistered(CLSID_AMMultiMediaStream, true);
    SetDirectDrawAvailable(false);
    EXPECT_EQ(player.Open("video.ogv", true), DDERR_NODIRECTDRAWHW);
    SetDirectDrawAvailable(true);
    EXPECT_EQ(player.GetTexture(), nullptr);
    // Updating a player that has no stream must do no harm, and the same player must still open
    // afterwards.
    player.Update();
    EXPECT_EQ(player.Open("video.ogv", true), S_OK);
}

TEST_F(VideoPlayerTest, DroppingAReferenceKeepsTheStream)
{
    CPAVIPlayer player;
    ASSERT_EQ(player.Open("video.ogv", true), S_OK);
    CPObject& object = player;
    // Taking and dropping a reference returns the count to where it was. If that closed the
    // stream, Play below would get no frames.
    object.AddRef();
    object.Release();
    Play(player, 2);
    EXPECT_EQ(player.GetFrameCount(), 2);
}

TEST_F(VideoPlayerTest, EndedPlayerTakesItsTextureOutOfTheTextureManager)
{
    auto player = std::make_unique<CPAVIPlayer>();
    ASSERT_EQ(player->Open("video.ogv", true), S_OK);
    CPTexture* entry = m_render.Textures().Find("video");
    ASSERT_NE(entry->GetTexture(), nullptr);
    // The entry outlives the player, so its texture pointer has to be cleared when the player
    // goes.
    player.reset();
    EXPECT_EQ(entry->GetTexture(), nullptr);
}

TEST_F(VideoPlayerTest, SecondPlayerAlwaysPlaysItsSoundTrackUnderItsOwnName)
{
    const float previousVolume = g_SoundVolume;
    g_SoundVolume = 0.5f; // -4.37 dB
    CPAVIPlayer1 player;
    const HRESULT opened = player.Open("sound.ogv");
    // The volume matters only during Open, and it is restored before the ASSERT, which could
    // return and leave the global changed.
    g_SoundVolume = previousVolume;
    ASSERT_EQ(opened, S_OK);
    EXPECT_FALSE(player.IsSilent());
    CPTexture* entry = m_render.Textures().Find("video1");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetName(), "VIDEO1");
    EXPECT_EQ(entry->GetTexture(), player.GetTexture());
    EXPECT_EQ(m_render.Textures().Find("video"), nullptr);
    Play(player, MediaTestFiles::kVideoFrames);
    EXPECT_TRUE(m_host.Capture().WaitForFrames(4410, 10s));
    // -4.37 dB is a factor of 10^(-4.37 / 20), about 0.605. With 0.5 for the track itself the peak
    // should be near 0.30, and full volume would give 0.5 and fail.
    EXPECT_NEAR(m_host.Capture().Peak(), 0.5 * 0.605, 0.05);
}

TEST_F(VideoPlayerTest, SilentFirstPlayerPlaysNoSound)
{
    CPAVIPlayer player;
    ASSERT_EQ(player.Open("sound.ogv", true), S_OK);
    // Runs to the end of a file whose sound the second player does play, so an empty capture comes
    // from the silent flag and not from a missing track.
    Play(player, MediaTestFiles::kVideoFrames + 1);
    EXPECT_EQ(player.GetFrameCount(), MediaTestFiles::kVideoFrames);
    EXPECT_EQ(m_host.Capture().Frames(), 0u);
}

} // namespace
