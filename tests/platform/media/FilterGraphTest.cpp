/*
 * Plays short tone files through a filter graph and judges the result by the sound that reaches a
 * capture and by the graph's events. A test renders a file, runs the graph and waits for the
 * completion event before it reads the capture's frame count and peak. Control, events, position
 * and volume are further interfaces of the same graph object, each with a reference to release. A
 * graph takes one file, so tests that play several rebuild the fixture between them. The last test
 * checks creation of the class itself through its registration and live count.
 */
#include "platform/media/FilterGraph.h"
#include "platform/media/DDraw.h"
#include "platform/media/DShow.h"
#include "platform/media/MediaAudioCapture.h"
#include "tests/platform/media/MediaTestFiles.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{

using namespace std::chrono_literals;

// In milliseconds, so ten seconds: ample for a tone of 0.3 seconds, while a graph that never
// completes still fails the test instead of hanging it.
constexpr LONG kEventWait = 10000;
// The length of the test tone, 0.3 seconds at 44100 frames a second, which is 13230. Multiplying
// before dividing keeps it in whole numbers. Tests ask for nine tenths of it, 11907 frames, to
// leave room for small losses at the ends.
constexpr std::uint64_t kToneFrames = 44100 * 3 / 10;

class FilterGraphTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The first call in the process encodes the files, so a failure to encode is reported here
        // with its reason before any graph is made.
        ASSERT_TRUE(TestMediaFiles().ok) << TestMediaFiles().error;
        ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IGraphBuilder, reinterpret_cast<void**>(&m_graph)),
                  S_OK);
        ASSERT_EQ(m_graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&m_control)),
                  S_OK);
        ASSERT_EQ(m_graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&m_events)),
                  S_OK);
    }
    // Tests also call this by hand, followed by SetUp, to get a fresh graph. The pointers are not
    // cleared here, so SetUp must store new ones before they are used again.
    void TearDown() override
    {
        for (IUnknown* held : {static_cast<IUnknown*>(m_events), static_cast<IUnknown*>(m_control),
                               static_cast<IUnknown*>(m_graph)})
        {
            // SetUp may stop at a failed assertion, and the pointers it did not reach are still
            // null then.
            if (held != nullptr)
                held->Release();
        }
    }

    HRESULT Render(const std::filesystem::path& path)
    {
        // The local string keeps the characters alive for as long as RenderFile reads them.
        const std::u16string wide = WidePath(path);
        return m_graph->RenderFile(wide.c_str(), nullptr);
    }

    // The next event, or 0 when none came in time.
    LONG NextEvent()
    {
        LONG code = 0;
        LONG_PTR first = 0;
        LONG_PTR second = 0;
        if (m_events->GetEvent(&code, &first, &second, kEventWait) != S_OK)
            return 0;
        // An event's parameters have to be given back after a successful GetEvent. The tests look
        // at the code alone, so this is done right away.
        m_events->FreeEventParams(code, first, second);
        return code;
    }

    MediaAudioCapture m_capture;
    IGraphBuilder* m_graph = nullptr;
    IMediaControl* m_control = nullptr;
    IMediaEvent* m_events = nullptr;
};

TEST_F(FilterGraphTest, OggAndWaveTracksPlayToTheirEndIntoTheCapture)
{
    for (const auto& path : {TestMediaFiles().toneOgg, TestMediaFiles().toneWave})
    {
        // The fixture has already made one graph. Replacing it in each round gives every file a
        // graph of its own, as a second RenderFile on the same one is refused.
        TearDown();
        SetUp();
        // Clears the count and peak left by the previous file, which would otherwise satisfy the
        // checks below.
        m_capture.Reset();
        ASSERT_EQ(Render(path), S_OK) << path;
        EXPECT_EQ(m_capture.Frames(), 0u) << "rendering does not start the graph";
        ASSERT_EQ(m_control->Run(), S_OK);
        EXPECT_EQ(NextEvent(), EC_COMPLETE) << path;
        EXPECT_GE(m_capture.Frames(), kToneFrames * 9 / 10) << path;
        EXPECT_NEAR(m_capture.Peak(), MediaTestFiles::kToneAmplitude, 0.1) << path;
    }
}

TEST_F(FilterGraphTest, RewindingAfterTheEndPlaysTheTrackAgain)
{
    ASSERT_EQ(Render(TestMediaFiles().toneOgg), S_OK);
    IMediaPosition* position = nullptr;
    ASSERT_EQ(m_graph->QueryInterface(IID_IMediaPosition, reinterpret_cast<void**>(&position)),
              S_OK);
    REFTIME duration = 0.0;
    EXPECT_EQ(position->get_Duration(&duration), S_OK);
    EXPECT_NEAR(duration, MediaTestFiles::kToneSeconds, 0.05);
    ASSERT_EQ(m_control->Run(), S_OK);
    ASSERT_EQ(NextEvent(), EC_COMPLETE);
    const std::uint64_t once = m_capture.Frames();
    // No second Run is needed: the graph is still in its running state after the end, so moving to
    // the start is enough to play again and to raise a second completion event.
    EXPECT_EQ(position->put_CurrentPosition(0.0), S_OK);
    EXPECT_EQ(NextEvent(), EC_COMPLETE);
    // The capture was not reset, so the second pass has to add its 11907 frames on top of what the
    // first one left.
    EXPECT_GE(m_capture.Frames(), once + kToneFrames * 9 / 10);
    EXPECT_EQ(position->put_CurrentPosition(-1.0), E_INVALIDARG);
    position->Release();
}

TEST_F(FilterGraphTest, VolumeInHundredthsOfADecibelScalesTheLevel)
{
    // The volume must be remembered when it is set before there is anything to play, and must take
    // effect when it is set after rendering. Each order gets its own graph.
    for (const bool beforeRender : {true, false})
    {
        TearDown();
        SetUp();
        m_capture.Reset();
        IBasicAudio* audio = nullptr;
        ASSERT_EQ(m_graph->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&audio)), S_OK);
        // -2000 hundredths are -20 dB, and 10^(-20 / 20) = 0.1, so the tone's peak of 0.5 should
        // arrive as about 0.05.
        const LONG tenth = -2000; // a tenth of the amplitude
        const HRESULT early = beforeRender ? audio->put_Volume(tenth) : S_OK;
        ASSERT_EQ(Render(TestMediaFiles().toneOgg), S_OK);
        const HRESULT late = beforeRender ? S_OK : audio->put_Volume(tenth);
        EXPECT_EQ(early, S_OK);
        EXPECT_EQ(late, S_OK);
        ASSERT_EQ(m_control->Run(), S_OK);
        ASSERT_EQ(NextEvent(), EC_COMPLETE);
        EXPECT_NEAR(m_capture.Peak(), MediaTestFiles::kToneAmplitude / 10, 0.02) << beforeRender;
        EXPECT_GE(m_capture.Frames(), kToneFrames * 9 / 10) << beforeRender;
        // These lie just outside the range of -10000 to 0. The read below shows that a refused
        // value leaves the earlier -2000 in place.
        for (LONG refused : {1, -10001})
            EXPECT_EQ(audio->put_Volume(refused), E_INVALIDARG) << refused;
        LONG volume = 0;
        EXPECT_EQ(audio->get_Volume(&volume), S_OK);
        EXPECT_EQ(volume, -2000);
        audio->Release();
    }
}

TEST_F(FilterGraphTest, StoppedGraphPlaysNoMore)
{
    ASSERT_EQ(Render(TestMediaFiles().toneWave), S_OK);
    ASSERT_EQ(m_control->Run(), S_OK);
    // Waits for the first frame so that Stop meets a graph that is really playing and not one
    // still starting.
    ASSERT_TRUE(m_capture.WaitForFrames(1, 10s));
    ASSERT_EQ(m_control->Stop(), S_OK);
    OAFilterState state = State_Running;
    EXPECT_EQ(m_control->GetState(0, &state), S_OK);
    EXPECT_EQ(state, State_Stopped);
    const std::uint64_t atStop = m_capture.Frames();
    // Up to 4410 frames, a tenth of a second, may still arrive after the stop. The wait of 500 ms
    // is longer than the whole tone, so a graph that played on would have time to deliver the
    // rest.
    EXPECT_FALSE(m_capture.WaitForFrames(atStop + 4410, 500ms)) << "a tenth of a second more";
}

TEST_F(FilterGraphTest, FilesThatCannotPlayAreRefusedWithTheirReason)
{
    EXPECT_EQ(Render(TestMediaFiles().toneOgg.parent_path() / "missing.ogg"), VFW_E_NOT_FOUND);
    // A folder exists but is no file, and it gets the same answer as a missing name.
    EXPECT_EQ(Render(TestMediaFiles().toneOgg.parent_path()), VFW_E_NOT_FOUND);
    EXPECT_TRUE(FAILED(Render(TestMediaFiles().notMedia)));
    EXPECT_EQ(m_graph->RenderFile(nullptr, nullptr), E_POINTER);
    // 0xD800 is the first half of a surrogate pair with no second half after it, so the name is
    // not valid UTF-16.
    const char16_t lone[] = {u'a', 0xD800, 0};
    EXPECT_EQ(m_graph->RenderFile(lone, nullptr), E_INVALIDARG);
    const std::u16string wide = WidePath(TestMediaFiles().toneOgg);
    EXPECT_EQ(m_graph->RenderFile(wide.c_str(), u"list"), E_INVALIDARG);
    // The same graph went through all the refusals above and still accepts a good file, so a
    // failed render must not use up its one chance. The next call shows that a successful one
    // does.
    EXPECT_EQ(m_graph->RenderFile(wide.c_str(), nullptr), S_OK);
    EXPECT_EQ(m_graph->RenderFile(wide.c_str(), nullptr), VFW_E_WRONG_STATE);
}

TEST_F(FilterGraphTest, EmptyGraphHasNoEventsAndNoPosition)
{
    LONG code = 0;
    LONG_PTR first = 0;
    LONG_PTR second = 0;
    // With no file rendered no event can ever come, so even an endless wait has to return at once
    // or this test would hang.
    EXPECT_EQ(m_events->GetEvent(&code, &first, &second, INFINITE_WAIT), E_ABORT);
    EXPECT_EQ(m_events->GetEvent(nullptr, &first, &second, 0), E_POINTER);
    IMediaPosition* position = nullptr;
    ASSERT_EQ(m_graph->QueryInterface(IID_IMediaPosition, reinterpret_cast<void**>(&position)),
              S_OK);
    REFTIME time = 0.0;
    EXPECT_EQ(position->get_Duration(&time), VFW_E_WRONG_STATE);
    EXPECT_EQ(position->put_CurrentPosition(0.0), VFW_E_WRONG_STATE);
    position->Release();
    EXPECT_EQ(m_graph->Abort(), S_OK);
}

TEST(MediaClassTest, OnlyRegisteredMediaClassesAreCreated)
{
    IUnknown* object = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&object)),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&object)),
              REGDB_E_CLASSNOTREG);
    // Here the class is registered but lacks the interface, which has to be told apart from an
    // unknown class.
    EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectDraw,
                               reinterpret_cast<void**>(&object)),
              E_NOINTERFACE);
    // The registration is shared by the whole process, so it is switched back on before the next
    // creation and for the tests that follow.
    SetMediaClassRegistered(CLSID_FilterGraph, false);
    EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&object)),
              REGDB_E_CLASSNOTREG);
    SetMediaClassRegistered(CLSID_FilterGraph, true);
    // Counts against a starting value instead of zero, so that graphs held elsewhere do not
    // matter. The failed creations above leave nothing to release.
    const int live = FilterGraph::LiveCount();
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&object)),
              S_OK);
    EXPECT_EQ(FilterGraph::LiveCount(), live + 1);
    object->Release();
    EXPECT_EQ(FilterGraph::LiveCount(), live);
}

} // namespace
