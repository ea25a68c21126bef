/*
 * Drives the music player directly, without scripts or a task list, and checks it against the
 * filter graph it builds and the sound that reaches the capture. Play builds a graph but leaves it
 * stopped; Begin starts it, while a looping track also starts on its first Update. Update has to
 * be called repeatedly, since it is what notices the end of a track and restarts or stops it.
 */
#include "Sound/PMusic.h"
#include "core/ConfigSettings.h"
#include "platform/media/FilterGraph.h"
#include "tests/media/MediaHost.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{

using namespace std::chrono_literals;

class MusicTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_host.Ok()) << TestMediaFiles().error; }

    // Needs a loaded track, as the graph is used without a null check. The initial 1 lies above
    // the 0 that means full volume, so a failed query cannot pass for a real reading. The queried
    // interface holds a reference to the graph and must be released.
    LONG GraphVolume() const
    {
        IBasicAudio* audio = nullptr;
        LONG volume = 1;
        if (SUCCEEDED(m_music.GetGraph()->QueryInterface(IID_IBasicAudio,
                                                         reinterpret_cast<void**>(&audio))))
        {
            audio->get_Volume(&volume);
            audio->Release();
        }
        return volume;
    }

    OAFilterState GraphState() const
    {
        IMediaControl* control = nullptr;
        // No filter state has the value -1, so a failed query matches none of the expected states.
        OAFilterState state = -1;
        if (SUCCEEDED(m_music.GetGraph()->QueryInterface(IID_IMediaControl,
                                                         reinterpret_cast<void**>(&control))))
        {
            control->GetState(0, &state);
            control->Release();
        }
        return state;
    }

    bool UpdateUntil(const std::function<bool()>& done)
    {
        return MediaHost::StepUntil([this] { m_music.Update(); }, done);
    }

    MediaHost m_host;
    CPMusic m_music;
};

TEST_F(MusicTest, PlayBuildsTheTrackWithoutStartingIt)
{
    EXPECT_EQ(m_music.Play("tone.ogg", false), S_OK);
    EXPECT_TRUE(m_music.IsLoaded());
    EXPECT_FALSE(m_music.IsPlaying());
    EXPECT_EQ(GraphState(), State_Stopped);
    EXPECT_EQ(m_music.GetName(), "tone.ogg");
}

TEST_F(MusicTest, TrackPlayedOnceStopsAtItsEnd)
{
    ASSERT_EQ(m_music.Play("tone.ogg", false), S_OK);
    m_music.Begin();
    EXPECT_TRUE(m_music.IsPlaying());
    ASSERT_TRUE(UpdateUntil([this] { return !m_music.IsPlaying(); }));
    const std::uint64_t frames = m_host.Capture().Frames();
    // One pass is 13230 frames: the bounds of 11907 and 19845 allow for a slightly short capture
    // but not for a second full pass.
    EXPECT_GE(frames, MediaHost::kToneFrames * 9 / 10);
    EXPECT_LT(frames, MediaHost::kToneFrames * 3 / 2);
    m_music.Update();
    EXPECT_FALSE(m_music.IsPlaying()) << "a track played once is not restarted";
}

TEST_F(MusicTest, LoopingTrackStartsOnUpdateAndRestartsAtEachEnd)
{
    ASSERT_EQ(m_music.Play("tone.wav", true), S_OK);
    m_music.Update();
    EXPECT_TRUE(m_music.IsPlaying());
    ASSERT_TRUE(
        UpdateUntil([this] { return m_host.Capture().Frames() > MediaHost::kToneFrames * 5 / 2; }))
        << m_host.Capture().Frames();
    EXPECT_TRUE(m_music.IsPlaying());
    m_music.Finish();
    EXPECT_FALSE(m_music.IsPlaying());
    EXPECT_EQ(GraphState(), State_Stopped);
    // The same call started the track above, so the player must tell a track that was stopped from
    // one that has yet to start.
    m_music.Update();
    EXPECT_FALSE(m_music.IsPlaying()) << "a stopped looping track stays stopped";
}

TEST_F(MusicTest, VolumeFollowsTheCurveAndSurvivesTrackChanges)
{
    EXPECT_EQ(m_music.SetVolume(0.5f), S_OK) << "without a track the level is only kept";
    ASSERT_EQ(m_music.Play("tone.ogg", true), S_OK);
    EXPECT_EQ(GraphVolume(), -437);
    // The volume is -7000 * (1 - level)^4 in hundredths of a decibel, cut to a whole number: level
    // 0.5 gives -437.5 and so -437. Levels outside 0 to 1 are clamped, and NAN counts as silence.
    const struct
    {
        float level;
        LONG volume;
    } cases[] = {{1.0f, 0}, {0.5f, -437}, {0.0f, -7000}, {2.0f, 0}, {-1.0f, -7000}, {NAN, -7000}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(m_music.SetVolume(c.level), S_OK) << c.level;
        EXPECT_EQ(GraphVolume(), c.volume) << c.level;
    }
    m_music.SetVolume(0.25f);
    // The new track has a new graph, so the kept level must be applied again: 0.25 gives about
    // -2214.8, cut to -2214.
    ASSERT_EQ(m_music.Play("tone.wav", true), S_OK);
    EXPECT_EQ(GraphVolume(), static_cast<LONG>(-7000.0 * std::pow(0.75, 4.0)));
    EXPECT_EQ(m_music.GetVolume(), 0.25f);
}

TEST_F(MusicTest, TracksThatCannotLoadFailWithTheirStatusAndKeepTheirName)
{
    const struct
    {
        const char* name;
        HRESULT status;
    } cases[] = {
        {"missing.ogg", VFW_E_NOT_FOUND},
        {"text.ogg", VFW_E_UNSUPPORTED_STREAM},
    };
    for (const auto& c : cases)
    {
        // Clearing first makes sure that the report found below belongs to this case.
        GetLog().ClearReports();
        EXPECT_EQ(m_music.Play(c.name, true), c.status) << c.name;
        EXPECT_FALSE(m_music.IsLoaded()) << c.name;
        EXPECT_EQ(m_music.GetName(), c.name);
        EXPECT_TRUE(MediaHost::Reported("PMusic")) << c.name;
        m_music.Begin();
        m_music.Update();
        EXPECT_FALSE(m_music.IsPlaying()) << c.name;
    }
    EXPECT_EQ(m_host.Capture().Frames(), 0u);
    // MAX_PATH characters leave no room for the terminating null. The player stores even this
    // name, whereas the script functions turn overlong names away before they replace the current
    // one.
    const std::string longName(MAX_PATH, 'a');
    EXPECT_EQ(m_music.Play(longName, true), E_INVALIDARG);
    EXPECT_EQ(m_music.GetName(), longName);
}

TEST_F(MusicTest, WithoutTheGraphClassPlayFailsAndNothingIsAborted)
{
    SetMediaClassRegistered(CLSID_FilterGraph, false);
    const HRESULT status = m_music.Play("tone.ogg", true);
    // The registration is shared by the whole process, so it is restored before the results are
    // checked.
    SetMediaClassRegistered(CLSID_FilterGraph, true);
    EXPECT_EQ(status, REGDB_E_CLASSNOTREG);
    EXPECT_EQ(m_music.GetGraph(), nullptr);
    m_music.Begin();
    m_music.Finish();
    m_music.ReleaseTrack();
    EXPECT_EQ(m_music.Play("tone.ogg", true), S_OK);
}

TEST_F(MusicTest, NextTrackStopsAndReleasesThePreviousGraph)
{
    // The live count covers the whole process, so the test compares against the number at its
    // start.
    const int graphs = FilterGraph::LiveCount();
    ASSERT_EQ(m_music.Play("tone.wav", true), S_OK);
    m_music.Begin();
    ASSERT_TRUE(m_host.Capture().WaitForFrames(1, 10s));
    IGraphBuilder* first = m_music.GetGraph();
    // This extra reference keeps the first graph alive after the player lets go of it, so that its
    // state can still be read.
    first->AddRef();
    ASSERT_EQ(m_music.Play("tone.ogg", true), S_OK);
    EXPECT_EQ(FilterGraph::LiveCount(), graphs + 2) << "the test still holds the first graph";
    IMediaControl* control = nullptr;
    ASSERT_EQ(first->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control)), S_OK);
    OAFilterState state = State_Running;
    control->GetState(0, &state);
    EXPECT_EQ(state, State_Stopped);
    control->Release();
    first->Release();
    // With the test's references gone the first graph is destroyed, which shows that the player
    // kept none.
    EXPECT_EQ(FilterGraph::LiveCount(), graphs + 1);
}

TEST_F(MusicTest, DroppingAReferenceKeepsTheTrack)
{
    ASSERT_EQ(m_music.Play("tone.ogg", true), S_OK);
    m_music.Begin();
    CPObject& object = m_music;
    object.AddRef();
    object.Release();
    EXPECT_NE(m_music.GetGraph(), nullptr);
    EXPECT_TRUE(m_music.IsPlaying());
    EXPECT_EQ(GraphState(), State_Running);
}

TEST_F(MusicTest, VolumeStartsAtTheMusicSetting)
{
    const float previous = g_MusicVolume;
    g_MusicVolume = 0.0f;
    CPMusic music;
    // The setting is read during construction, so it can be put back at once without changing this
    // player's level.
    g_MusicVolume = previous;
    EXPECT_EQ(music.GetVolume(), 0.0f);
    ASSERT_EQ(music.Play("tone.ogg", false), S_OK);
    music.Begin();
    // UpdateUntil would update the fixture's player, so the local one is stepped here.
    ASSERT_TRUE(MediaHost::StepUntil([&music] { music.Update(); },
                                     [&music] { return !music.IsPlaying(); }));
    // The track runs to its end at -7000, which scales the samples to about 0.0003 of their size,
    // well under the limit.
    EXPECT_LT(m_host.Capture().Peak(), 0.01f) << "-70 dB";
}

} // namespace
