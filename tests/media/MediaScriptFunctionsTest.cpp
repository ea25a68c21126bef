/*
 * Plays music and videos from short scripts and checks what the script functions leave in the
 * players, the task list and the captured sound. The functions reach the players through three
 * globals, which the fixture points at its own objects. Successful play calls list their player as
 * a task, and the tests then step frames so that playback advances and stopped players leave the
 * list.
 */
#include "Render/PAVIPlayer.h"
#include "Render/PAVIPlayer1.h"
#include "Sound/PMusic.h"
#include "core/Globals.h"
#include "core/PTaskList.h"
#include "tests/media/MediaHost.h"
#include "tests/support/RenderTestHost.h"
#include "tests/support/ScriptRunner.h"

#include <gtest/gtest.h>

namespace
{

using namespace std::chrono_literals;

class MediaScriptFunctionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_host.Ok()) << TestMediaFiles().error;
        g_Music = &m_music;
        g_AVIPlayer = &m_player;
        g_AVIPlayer1 = &m_player1;
    }
    // The task list can still refer to the fixture's players, so its tasks are killed and removed
    // while those players exist. Clearing the globals keeps later code from reaching destroyed
    // objects.
    void TearDown() override
    {
        m_runner.TaskList().KillAll();
        m_runner.TaskList().RemoveFinished();
        g_Music = nullptr;
        g_AVIPlayer = nullptr;
        g_AVIPlayer1 = nullptr;
    }

    // A failed assertion leaves this helper but not the calling test, which goes on to its own
    // checks.
    void Run(const std::string& code) { ASSERT_TRUE(m_runner.Run(code)) << m_runner.Error(); }

    bool StepUntil(const std::function<bool()>& done)
    {
        return MediaHost::StepUntil([this] { m_runner.StepFrames(1); }, done);
    }

    // Members are destroyed in reverse order: the runner and its task list go before the players,
    // and the players before the audio capture and the render host.
    RenderTestHost m_render;
    MediaHost m_host;
    CPMusic m_music;
    CPAVIPlayer m_player;
    CPAVIPlayer1 m_player1;
    ScriptRunner m_runner;
};

TEST_F(MediaScriptFunctionsTest, PlayMusicLoopsTheTrackAndNamesIt)
{
    Run("PlayMusic('tone.ogg') name = GetMusicName()");
    EXPECT_EQ(m_runner.Global<std::string>("name"), "tone.ogg");
    EXPECT_TRUE(m_music.IsLooping());
    // The tone is 13230 frames long, so passing 33075 frames takes a third pass through the track.
    ASSERT_TRUE(
        StepUntil([this] { return m_host.Capture().Frames() > MediaHost::kToneFrames * 5 / 2; }));
    EXPECT_TRUE(m_music.IsPlaying());
}

TEST_F(MediaScriptFunctionsTest, PlayMusicNoLoopPlaysTheTrackOnce)
{
    Run("PlayMusicNoLoop('tone.wav')");
    EXPECT_TRUE(m_music.IsPlaying());
    ASSERT_TRUE(StepUntil([this] { return !m_music.IsPlaying(); }));
    EXPECT_LT(m_host.Capture().Frames(), MediaHost::kToneFrames * 3 / 2);
}

TEST_F(MediaScriptFunctionsTest, PlayMusicAfterStopPlayingMusicPlaysAgain)
{
    Run("PlayMusic('tone.ogg')");
    ASSERT_TRUE(StepUntil([this] { return m_host.Capture().Frames() > 0; }));
    Run("StopPlayingMusic()");
    // The stopped track leaves the task list when a frame is stepped.
    m_runner.StepFrames(1);
    EXPECT_FALSE(m_music.IsPlaying());
    EXPECT_FALSE(m_runner.TaskList().Contains(&m_music));
    Run("PlayMusic('tone.wav')");
    // The capture's count runs on from the first track, so the second one is measured from here.
    const std::uint64_t before = m_host.Capture().Frames();
    EXPECT_TRUE(StepUntil([this, before]
                          { return m_host.Capture().Frames() > before + MediaHost::kToneFrames; }));
    EXPECT_TRUE(m_music.IsPlaying());
}

TEST_F(MediaScriptFunctionsTest, MusicNamesOutsideTheFolderOrOfAnotherTypeAreRefused)
{
    Run("PlayMusic('tone.ogg')");
    // The first track's name serves as the marker: a refused call must leave it in place and must
    // not raise a script error, even with no argument or a table. The doubled escapes reach the
    // script as one backslash.
    const char* refused[] = {"PlayMusic('../tone.ogg')",
                             "PlayMusic('/etc/passwd')",
                             "PlayMusic('C:\\\\tone.ogg')",
                             "PlayMusicNoLoop('..\\\\x.ogg')",
                             "PlayMusic()",
                             "PlayMusic({})",
                             "PlayMusic(string.rep('a', 300))"};
    for (const char* code : refused)
    {
        Run(code);
        Run("name = GetMusicName()");
        EXPECT_EQ(m_runner.Global<std::string>("name"), "tone.ogg") << code;
    }
    // A well-formed name is taken over even though its file does not exist; only the loading
    // fails.
    Run("PlayMusic('missing.ogg') name = GetMusicName()");
    EXPECT_EQ(m_runner.Global<std::string>("name"), "missing.ogg");
    EXPECT_FALSE(m_music.IsLoaded());
    m_runner.StepFrames(2);
    EXPECT_FALSE(m_music.IsPlaying());
}

TEST_F(MediaScriptFunctionsTest, MusicFunctionsWithoutAPlayerDoNothing)
{
    g_Music = nullptr;
    Run("PlayMusic('tone.ogg') PlayMusicNoLoop('tone.ogg') StopPlayingMusic() name = "
        "GetMusicName()");
    EXPECT_EQ(m_runner.Global<std::string>("name"), "");
}

TEST_F(MediaScriptFunctionsTest, PlayVideoSetsThePlayingFlagOnlyWhenAskedAndListsThePlayer)
{
    // One player runs all four cases without a stop between them, so each open must reset the
    // flags of the one before. The third case follows a playing video and passes 1, which a script
    // treats as true, yet only the boolean sets the flag.
    const struct
    {
        const char* code;
        bool playing;
        bool silent;
    } cases[] = {
        {"PlayVideo('video.ogv')", false, false},
        {"PlayVideo('video.ogv', true)", true, false},
        {"PlayVideo('video.ogv', 1)", false, false},
        {"PlayVideoNoSound('video.ogv', true)", true, true},
    };
    for (const auto& c : cases)
    {
        Run(c.code);
        EXPECT_EQ(m_player.IsPlaying(), c.playing) << c.code;
        EXPECT_EQ(m_player.IsSilent(), c.silent) << c.code;
        EXPECT_EQ(m_player.GetKey(), CPAVIPlayer::kTaskKey) << c.code;
        EXPECT_TRUE(m_runner.TaskList().Contains(&m_player)) << c.code;
        EXPECT_TRUE(m_player.IsActive()) << c.code;
    }
    ASSERT_TRUE(StepUntil([this] { return m_player.GetFrameCount() >= 2; }))
        << "the last video opened plays although the one before was active";
    Run("StopVideo()");
    EXPECT_FALSE(m_player.IsActive());
    // Stopping a player that is already inactive must not raise a script error.
    Run("StopVideo()");
}

TEST_F(MediaScriptFunctionsTest, PlayVideo1AlwaysKeepsPlaying)
{
    Run("PlayVideo1('video.ogv')");
    EXPECT_TRUE(m_player1.IsPlaying());
    EXPECT_TRUE(m_runner.TaskList().Contains(&m_player1));
    // Going beyond the frame count of the file shows that the video starts over at its end.
    ASSERT_TRUE(
        StepUntil([this] { return m_player1.GetFrameCount() > MediaTestFiles::kVideoFrames; }));
    Run("StopVideo1()");
    m_runner.StepFrames(1);
    EXPECT_FALSE(m_runner.TaskList().Contains(&m_player1));
}

TEST_F(MediaScriptFunctionsTest, VideoNamesThatCannotPlayListNoPlayer)
{
    for (const char* code : {"PlayVideo('missing.ogv')", "PlayVideo('../video.ogv')",
                             "PlayVideoNoSound('/tmp/video.ogv')", "PlayVideo()",
                             "PlayVideo1('missing.ogv')", "PlayVideo1('..\\\\video.ogv')"})
    {
        Run(code);
        EXPECT_FALSE(m_runner.TaskList().Contains(&m_player)) << code;
        EXPECT_FALSE(m_runner.TaskList().Contains(&m_player1)) << code;
    }
    // Here a missing or mistyped name is a script error, unlike PlayVideo() above, so the runner
    // is called directly: the Run helper would fail the test.
    for (const char* code : {"PlayVideo1()", "PlayVideo1({})"})
        EXPECT_FALSE(m_runner.Run(code)) << code << ": the file name is checked";
}

TEST_F(MediaScriptFunctionsTest, FailedOpenStopsThePlayingVideo)
{
    Run("PlayVideo('video.ogv', true)");
    ASSERT_TRUE(m_player.IsActive());
    // The failed open must also close the earlier video, or its picture would stay active under a
    // request that never loaded.
    Run("PlayVideo('missing.ogv', true)");
    EXPECT_FALSE(m_player.IsActive());
    m_runner.StepFrames(1);
    EXPECT_FALSE(m_runner.TaskList().Contains(&m_player));
}

} // namespace
