/*
 * Plays test videos through a multimedia stream onto a DirectDraw surface and checks frame counts,
 * colours, sound and refusals. The order of calls matters throughout: initialise the stream, add
 * its video and perhaps audio streams, open a file, create a sample on a surface, then set the
 * stream running. After that, repeated updates of the sample bring frames onto the surface until
 * the stream reports its end. The fixture does the first step and offers helpers for the rest, so
 * a test can stop at the step it wants to see fail. Sound is judged by a separate audio capture
 * that only some tests create.
 */
#include "platform/media/AMStream.h"
#include "platform/media/MediaAudioCapture.h"
#include "tests/platform/media/MediaTestFiles.h"

#include <array>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <utility>

namespace
{

using namespace std::chrono_literals;

// Theora keeps colours within a few steps of the source.
constexpr int kColourTolerance = 12;

// Holds one reference to each object in the chain from DirectDraw to the sample. Whatever a test
// stores in these members is released in TearDown.
class MultiMediaStreamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestMediaFiles().ok) << TestMediaFiles().error;
        ASSERT_EQ(DirectDrawCreate(nullptr, &m_directDraw, nullptr), DD_OK);
        ASSERT_EQ(m_directDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
        ASSERT_EQ(CoCreateInstance(CLSID_AMMultiMediaStream, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IAMMultiMediaStream, reinterpret_cast<void**>(&m_stream)),
                  S_OK);
        // Has to come before a media stream is added, and works once per object: a second call is
        // refused.
        ASSERT_EQ(m_stream->Initialize(STREAMTYPE_READ, 0, nullptr), S_OK);
    }
    void TearDown() override
    {
        // Releases in the reverse of the order of creation, the sample first and DirectDraw last.
        // Many tests never get as far as a sample or surface, so null members are skipped.
        for (IUnknown* held : {static_cast<IUnknown*>(m_sample), static_cast<IUnknown*>(m_surface),
                               static_cast<IUnknown*>(m_video), static_cast<IUnknown*>(m_stream),
                               static_cast<IUnknown*>(m_directDraw)})
        {
            if (held != nullptr)
                held->Release();
        }
    }

    HRESULT Open(const std::filesystem::path& path, bool sound)
    {
        // The audio stream has no object of its own and relies on the flag for a default renderer.
        // Without this stream a file's sound track is not played, which the silent test depends
        // on.
        if (sound)
        {
            EXPECT_EQ(m_stream->AddMediaStream(nullptr, &MSPID_PrimaryAudio,
                                               AMMSF_ADDDEFAULTRENDERER, nullptr),
                      S_OK);
        }
        // Streams must be in place before the file is opened, since adding one afterwards is
        // refused. A test can call this helper once, as a second primary video stream is refused
        // as well.
        EXPECT_EQ(m_stream->AddMediaStream(m_directDraw, &MSPID_PrimaryVideo, 0, nullptr), S_OK);
        const std::u16string wide = WidePath(path);
        return m_stream->OpenFile(wide.c_str(), 0);
    }

    // Opens the file and makes a sample on a surface of the frame size.
    void OpenWithSample(const std::filesystem::path& path, bool sound)
    {
        ASSERT_EQ(Open(path, sound), S_OK);
        IMediaStream* media = nullptr;
        ASSERT_EQ(m_stream->GetMediaStream(MSPID_PrimaryVideo, &media), S_OK);
        ASSERT_EQ(
            media->QueryInterface(IID_IDirectDrawMediaStream, reinterpret_cast<void**>(&m_video)),
            S_OK);
        // The query gave m_video its own reference, so this one is no longer needed.
        media->Release();
        DDSURFACEDESC format;
        format.dwSize = sizeof(DDSURFACEDESC);
        // The format is known only once a file is open. The description it fills in goes straight
        // to CreateSurface, which makes the surface exactly as large as a frame.
        ASSERT_EQ(m_video->GetFormat(&format, nullptr, nullptr, nullptr), S_OK);
        m_width = format.dwWidth;
        m_height = format.dwHeight;
        ASSERT_EQ(m_directDraw->CreateSurface(&format, &m_surface, nullptr), DD_OK);
        // The null rectangle asks for the whole surface; the last test shows that a part of it is
        // refused.
        ASSERT_EQ(m_video->CreateSample(m_surface, nullptr, 0, &m_sample), S_OK);
    }

    // Updates until the stream ends, counting the frames taken; an update
    // with no frame due returns at once, so this polls.
    std::pair<HRESULT, int> UpdateToTheEnd()
    {
        // A stream that stalls leaves the loop after 20 seconds with a status other than end of
        // stream, which the callers' checks then report.
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        int frames = 0;
        HRESULT status = S_OK;
        while (std::chrono::steady_clock::now() < deadline)
        {
            status = m_sample->Update(0, nullptr, nullptr, 0);
            // The codes are compared one by one because "no update" and "end of stream" are
            // success codes too, so SUCCEEDED could not tell them from a frame. After a frame the
            // loop goes round without a pause, in case the next one is already due.
            if (status == S_OK)
                ++frames;
            else if (status != MS_S_NOUPDATE)
                break;
            else
                std::this_thread::sleep_for(1ms);
        }
        return {status, frames};
    }

    // Polls until an update takes a frame; false when none came in time.
    bool TakeFrame()
    {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < deadline)
        {
            const HRESULT status = m_sample->Update(0, nullptr, nullptr, 0);
            if (status == S_OK)
                return true;
            // An error or the end of the stream means that no frame will follow, so waiting for
            // the deadline would be pointless.
            if (status != MS_S_NOUPDATE)
                return false;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }

    // B, G, R of the surface's pixel at (x, y).
    std::array<int, 3> Pixel(int x, int y)
    {
        DDSURFACEDESC locked;
        locked.dwSize = sizeof(DDSURFACEDESC);
        EXPECT_EQ(m_surface->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DD_OK);
        // The pitch is the length of a row in bytes and need not equal four times the width, so
        // rows are stepped with it and columns with 4 bytes a pixel. With a pitch of 256, pixel
        // (48, 36) starts at 36 * 256 + 4 * 48 = 9408.
        const std::uint8_t* pixel = static_cast<const std::uint8_t*>(locked.lpSurface) +
                                    static_cast<std::size_t>(locked.lPitch) * y + 4 * x;
        std::array<int, 3> bgr{pixel[0], pixel[1], pixel[2]};
        // The values are copied out before this, as the memory may be used only while locked.
        // Leaving the lock in place would make the next Lock report a busy surface.
        m_surface->Unlock(nullptr);
        return bgr;
    }

    // Each quadrant's centre has its colour: rows, columns and channels in place.
    void ExpectQuadrants()
    {
        const auto centres = QuadrantCentres(static_cast<int>(m_width), static_cast<int>(m_height));
        // Four different colours at four places catch a flipped or mirrored picture as well as
        // swapped red and blue, which a single colour could hide.
        for (int quadrant = 0; quadrant < 4; ++quadrant)
        {
            const std::array<int, 3> bgr = Pixel(centres[quadrant][0], centres[quadrant][1]);
            const std::array<int, 3> expected = QuadrantBgr(quadrant);
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_NEAR(bgr[channel], expected[channel], kColourTolerance)
                    << "quadrant " << quadrant << " channel " << channel;
        }
    }

    IDirectDraw* m_directDraw = nullptr;
    IAMMultiMediaStream* m_stream = nullptr;
    IDirectDrawMediaStream* m_video = nullptr;
    IDirectDrawSurface* m_surface = nullptr;
    IDirectDrawStreamSample* m_sample = nullptr;
    // The frame size as the stream reports it, set by OpenWithSample and zero until then.
    DWORD m_width = 0;
    DWORD m_height = 0;
};

TEST_F(MultiMediaStreamTest, EveryFrameOfTheVideoReachesTheSurfaceThenTheStreamEnds)
{
    OpenWithSample(TestMediaFiles().video, false);
    EXPECT_EQ(m_width, static_cast<DWORD>(MediaTestFiles::kVideoWidth));
    EXPECT_EQ(m_height, static_cast<DWORD>(MediaTestFiles::kVideoHeight));
    // An update before the stream runs is refused and must not use up a frame, as the count below
    // still expects all six.
    EXPECT_EQ(m_sample->Update(0, nullptr, nullptr, 0), MS_E_NOTRUNNING);
    ASSERT_EQ(m_stream->SetState(STREAMSTATE_RUN), S_OK);
    const auto [status, frames] = UpdateToTheEnd();
    EXPECT_EQ(status, MS_S_ENDOFSTREAM);
    // The exact count shows that no frame was skipped and none delivered twice.
    EXPECT_EQ(frames, MediaTestFiles::kVideoFrames);
    // The end of the stream leaves the surface alone, so the last frame can still be read from it.
    ExpectQuadrants();
}

// A still holds its first frame for kStillSeconds: the update after that
// frame finds nothing due and returns at once without a frame.
TEST_F(MultiMediaStreamTest, UpdateWithNoFrameDueReturnsAtOnce)
{
    OpenWithSample(TestMediaFiles().still, false);
    ASSERT_EQ(m_stream->SetState(STREAMSTATE_RUN), S_OK);
    ASSERT_TRUE(TakeFrame());
    // The second frame is due four seconds after the first, so an update right after the first has
    // nothing to bring. The surface must keep the picture it has.
    EXPECT_EQ(m_sample->Update(0, nullptr, nullptr, 0), MS_S_NOUPDATE);
    ExpectQuadrants();
}

TEST_F(MultiMediaStreamTest, DefaultAudioRendererPlaysTheSoundTrack)
{
    // Created before the file is opened, so that the sound is counted from its very beginning.
    MediaAudioCapture capture;
    OpenWithSample(TestMediaFiles().videoWithSound, true);
    ASSERT_EQ(m_stream->SetState(STREAMSTATE_RUN), S_OK);
    EXPECT_EQ(UpdateToTheEnd().first, MS_S_ENDOFSTREAM);
    // The sound may reach the capture later than the last picture, hence the wait. The track
    // follows the video's 0.2 seconds, and 4410 frames are a tenth of a second at 44100.
    EXPECT_TRUE(capture.WaitForFrames(4410, 10s));
    // The tone has an amplitude of 0.5, so a peak above 0.1 tells it from silence without
    // depending on exact encoder levels.
    EXPECT_GT(capture.Peak(), 0.1f);
}

TEST_F(MultiMediaStreamTest, SilentStreamPlaysNoSound)
{
    MediaAudioCapture capture;
    OpenWithSample(TestMediaFiles().videoWithSound, false);
    ASSERT_EQ(m_stream->SetState(STREAMSTATE_RUN), S_OK);
    // Opens the same file as the test above but without an audio stream. All frames must still
    // arrive, so an unused sound track must not hold up the video.
    EXPECT_EQ(UpdateToTheEnd().second, MediaTestFiles::kVideoFrames);
    EXPECT_EQ(capture.Frames(), 0u);
}

TEST_F(MultiMediaStreamTest, FilesThatCannotPlayFailTheOpen)
{
    EXPECT_EQ(Open(TestMediaFiles().video.parent_path() / "missing.ogv", false), VFW_E_NOT_FOUND);
    // Calls OpenFile directly because the first Open has already added the video stream. A failed
    // open leaves the stream without a file, so the next attempt is judged on its own file.
    EXPECT_TRUE(FAILED(m_stream->OpenFile(WidePath(TestMediaFiles().notMedia).c_str(), 0)));
    EXPECT_TRUE(FAILED(m_stream->OpenFile(WidePath(TestMediaFiles().toneOgg).c_str(), 0)))
        << "a file without pictures cannot feed a video stream";
    DDSURFACEDESC format;
    format.dwSize = sizeof(DDSURFACEDESC);
    IMediaStream* media = nullptr;
    ASSERT_EQ(m_stream->GetMediaStream(MSPID_PrimaryVideo, &media), S_OK);
    IDirectDrawMediaStream* video = nullptr;
    ASSERT_EQ(media->QueryInterface(IID_IDirectDrawMediaStream, reinterpret_cast<void**>(&video)),
              S_OK);
    // The media stream exists as soon as it is added, but it has no format until a file is open.
    // For the same reason the stream cannot be set running below.
    EXPECT_EQ(video->GetFormat(&format, nullptr, nullptr, nullptr), MS_E_NOSTREAM);
    video->Release();
    media->Release();
    EXPECT_EQ(m_stream->SetState(STREAMSTATE_RUN), MS_E_NOTINIT);
}

TEST_F(MultiMediaStreamTest, StreamsAreAddedOnceAndBeforeTheFileOnly)
{
    EXPECT_EQ(m_stream->AddMediaStream(m_directDraw, &MSPID_PrimaryVideo, 0, nullptr), S_OK);
    EXPECT_EQ(m_stream->AddMediaStream(m_directDraw, &MSPID_PrimaryVideo, 0, nullptr),
              MS_E_PURPOSEID);
    // With neither an object nor the default-renderer flag, the audio stream would have nowhere to
    // send its sound.
    EXPECT_EQ(m_stream->AddMediaStream(nullptr, &MSPID_PrimaryAudio, 0, nullptr), E_INVALIDARG);
    EXPECT_EQ(m_stream->Initialize(STREAMTYPE_READ, 0, nullptr), E_UNEXPECTED);
    // The refusals above must leave the stream usable, as it still opens a file here. From then on
    // both a second file and a further stream are refused because a source is set.
    ASSERT_EQ(m_stream->OpenFile(WidePath(TestMediaFiles().video).c_str(), 0), S_OK);
    EXPECT_EQ(m_stream->OpenFile(WidePath(TestMediaFiles().video).c_str(), 0),
              MS_E_SOURCEALREADYDEFINED);
    EXPECT_EQ(
        m_stream->AddMediaStream(nullptr, &MSPID_PrimaryAudio, AMMSF_ADDDEFAULTRENDERER, nullptr),
        MS_E_SOURCEALREADYDEFINED);
    // A second object is needed because the fixture's has been initialised already. TearDown does
    // not know it, so the test releases it itself.
    IAMMultiMediaStream* uninitialised = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_AMMultiMediaStream, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IAMMultiMediaStream, reinterpret_cast<void**>(&uninitialised)),
              S_OK);
    EXPECT_EQ(uninitialised->AddMediaStream(m_directDraw, &MSPID_PrimaryVideo, 0, nullptr),
              MS_E_NOTINIT);
    // Only the reading direction is accepted; a stream for writing is refused at this first step.
    EXPECT_EQ(uninitialised->Initialize(STREAMTYPE_WRITE, 0, nullptr), MS_E_INVALIDSTREAMTYPE);
    uninitialised->Release();
}

TEST_F(MultiMediaStreamTest, SampleNeedsASurfaceAsLargeAsAFrame)
{
    ASSERT_EQ(Open(TestMediaFiles().largeVideo, false), S_OK);
    IMediaStream* media = nullptr;
    ASSERT_EQ(m_stream->GetMediaStream(MSPID_PrimaryVideo, &media), S_OK);
    ASSERT_EQ(media->QueryInterface(IID_IDirectDrawMediaStream, reinterpret_cast<void**>(&m_video)),
              S_OK);
    media->Release();
    DDSURFACEDESC small;
    small.dwSize = sizeof(DDSURFACEDESC);
    small.dwFlags = DDSD_WIDTH | DDSD_HEIGHT;
    // One pixel narrower than the 320 x 240 video. DirectDraw accepts such a surface, so the
    // refusal comes from the sample's check against the frame size.
    small.dwWidth = 319;
    small.dwHeight = 240;
    ASSERT_EQ(m_directDraw->CreateSurface(&small, &m_surface, nullptr), DD_OK);
    EXPECT_EQ(m_video->CreateSample(m_surface, nullptr, 0, &m_sample), MS_E_INCOMPATIBLE);
    // The part lies well inside the surface, and its different error code shows that giving a
    // rectangle is refused as an argument and not for its size.
    RECT part{0, 0, 10, 10};
    EXPECT_EQ(m_video->CreateSample(m_surface, &part, 0, &m_sample), E_INVALIDARG);
    // The refused calls must not store anything here, because TearDown releases whatever is not
    // null.
    EXPECT_EQ(m_sample, nullptr);
}

} // namespace
