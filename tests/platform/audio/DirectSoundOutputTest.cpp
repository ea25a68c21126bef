// What the buffers sound like: each test plays into OpenAL Soft's wave-file
// output, waits for the sound to end, closes the output and reads the level
// and length of what was written.

#include "tests/platform/audio/DirectSoundFixture.h"
#include "tests/platform/audio/WaveBytes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace
{

// Well inside the 16-bit range, so full level does not clip and a changed gain shows in the peak.
constexpr int kAmplitude = 16000;
// A tenth of a second at 22050 Hz.
constexpr DWORD kFrames = 2205;

class DirectSoundOutputTest : public DirectSoundFixture
{
protected:
    // A mono 16-bit square wave of kFrames frames at 22050 Hz.
    ComRef<IDirectSoundBuffer> SquareWaveBuffer(DWORD flags)
    {
        // Two bytes for each 16-bit mono frame, 4410 in all.
        ComRef<IDirectSoundBuffer> buffer = MakeBuffer(flags, kFrames * 2);
        const std::string samples = wave_bytes::SquareWave(1, 16, kFrames, kAmplitude);
        void* data = nullptr;
        DWORD bytes = 0;
        // With DSBLOCK_ENTIREBUFFER the requested byte count of 0 is ignored and `bytes` receives
        // the size of the whole buffer, which then bounds the copy.
        EXPECT_EQ(buffer->Lock(0, 0, &data, &bytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
        std::memcpy(data, samples.data(), bytes);
        EXPECT_EQ(buffer->Unlock(data, bytes, nullptr, 0), DS_OK);
        return buffer;
    }

    void PlayToTheEnd(IDirectSoundBuffer* buffer)
    {
        // Without DSBPLAY_LOOPING the buffer stops by itself, which is what the wait below relies
        // on.
        ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
        ASSERT_TRUE(wave_output::WaitUntil([&] { return !IsPlaying(buffer); }));
    }

    // Releases the device; the output file is complete once the last buffer
    // is released too.
    std::vector<std::int16_t> CloseAndRead()
    {
        // Callers keep their buffer in an inner scope, so it is gone by now and this release is
        // the last one before the file is read.
        device.Reset();
        return wave_output::ReadSamples();
    }

    // Plays a buffer made by `make` to its end on a device of its own and
    // reads both channels.
    wave_output::Channels PlayAlone(const std::function<ComRef<IDirectSoundBuffer>()>& make)
    {
        // The first call in a test uses the device from SetUp. Later calls find it released by the
        // previous one and create another, so each sound is read from the output of its own
        // device.
        if (!device)
        {
            EXPECT_EQ(DirectSoundCreate8(nullptr, device.Out(), nullptr), DS_OK);
        }
        {
            // The inner scope releases the buffer before the device is reset and the file is read.
            ComRef<IDirectSoundBuffer> buffer = make();
            PlayToTheEnd(buffer.Get());
        }
        device.Reset();
        return wave_output::ReadChannels();
    }

    ComRef<IDirectSoundBuffer> PlacedBuffer(float x, float z)
    {
        // The 3D interface is asked for below, so the buffer has to be made with DSBCAPS_CTRL3D.
        ComRef<IDirectSoundBuffer> buffer = SquareWaveBuffer(DSBCAPS_CTRL3D);
        ComRef<IDirectSound3DBuffer> threeD;
        EXPECT_EQ(buffer->QueryInterface(IID_IDirectSound3DBuffer,
                                         reinterpret_cast<void**>(threeD.Out())),
                  S_OK);
        // DS3D_IMMEDIATE applies the position now; a deferred one would wait for
        // CommitDeferredSettings.
        EXPECT_EQ(threeD->SetPosition(x, 0.0f, z, DS3D_IMMEDIATE), DS_OK);
        return buffer;
    }

    static void ExpectPeakNear(int peak, double gain)
    {
        // Two sample steps of slack leave room for rounding in the mixer. A gain of 0.25 expects
        // 4000, give or take 2.
        EXPECT_NEAR(peak, kAmplitude * gain, 2.0) << "gain " << gain;
    }
};

} // namespace

TEST_F(DirectSoundOutputTest, FullVolumePlaysTheSamplesAsTheyAre)
{
    {
        ComRef<IDirectSoundBuffer> buffer = SquareWaveBuffer(DSBCAPS_CTRLVOLUME);
        PlayToTheEnd(buffer.Get());
    }
    const std::vector<std::int16_t> samples = CloseAndRead();
    ExpectPeakNear(wave_output::Peak(samples), 1.0);
    // Output frames compare one to one with kFrames only while the output runs at the buffer's own
    // rate. The square wave has no zero samples, so each frame of it counts as sounding.
    EXPECT_NEAR(static_cast<double>(wave_output::CountSounding(samples)), kFrames, 2.0);
}

TEST_F(DirectSoundOutputTest, VolumeIsHundredthsOfADecibel)
{
    {
        ComRef<IDirectSoundBuffer> buffer = SquareWaveBuffer(DSBCAPS_CTRLVOLUME);
        ASSERT_EQ(buffer->SetVolume(-602), DS_OK);
        PlayToTheEnd(buffer.Get());
    }
    // -602 hundredths of a decibel are -6.02 dB, a gain of 10^-0.301 or about 0.5, so the peak is
    // near 8000.
    ExpectPeakNear(wave_output::Peak(CloseAndRead()), std::pow(10.0, -602 / 2000.0));
}

TEST_F(DirectSoundOutputTest, DoubleFrequencyPlaysInHalfTheTime)
{
    {
        ComRef<IDirectSoundBuffer> buffer = SquareWaveBuffer(DSBCAPS_CTRLFREQUENCY);
        // Twice the 22050 Hz of the format, so 2205 frames should last about 1102 output frames.
        ASSERT_EQ(buffer->SetFrequency(44100), DS_OK);
        PlayToTheEnd(buffer.Get());
    }
    const std::vector<std::int16_t> samples = CloseAndRead();
    EXPECT_NEAR(static_cast<double>(wave_output::CountSounding(samples)), kFrames / 2.0, 4.0);
}

TEST_F(DirectSoundOutputTest, ThreeDimensionalSoundFadesWithDistanceBeyondTheMinimum)
{
    {
        ComRef<IDirectSoundBuffer> buffer = SquareWaveBuffer(DSBCAPS_CTRL3D);
        ComRef<IDirectSound3DBuffer> threeD;
        ASSERT_EQ(buffer->QueryInterface(IID_IDirectSound3DBuffer,
                                         reinterpret_cast<void**>(threeD.Out())),
                  S_OK);
        // Beyond the minimum distance the gain is minimum over distance: 1 / 4 = 0.25, a peak of
        // 4000. The source is fully to the right, and CloseAndRead takes the louder channel, so
        // the quiet left side does not matter.
        ASSERT_EQ(threeD->SetMinDistance(1.0f, DS3D_IMMEDIATE), DS_OK);
        ASSERT_EQ(threeD->SetPosition(4.0f, 0.0f, 0.0f, DS3D_IMMEDIATE), DS_OK);
        PlayToTheEnd(buffer.Get());
    }
    ExpectPeakNear(wave_output::Peak(CloseAndRead()), 0.25);
}

TEST_F(DirectSoundOutputTest, ThreeDimensionalSoundStopsFadingAtTheMaximumDistance)
{
    {
        ComRef<IDirectSoundBuffer> buffer = SquareWaveBuffer(DSBCAPS_CTRL3D);
        ComRef<IDirectSound3DBuffer> threeD;
        ASSERT_EQ(buffer->QueryInterface(IID_IDirectSound3DBuffer,
                                         reinterpret_cast<void**>(threeD.Out())),
                  S_OK);
        // The distance used for fading is held at 2, so with the default minimum of 1 the gain is
        // 1 / 2. Unclamped, a distance of 30 would give about 533 rather than 8000.
        ASSERT_EQ(threeD->SetMaxDistance(2.0f, DS3D_IMMEDIATE), DS_OK);
        ASSERT_EQ(threeD->SetPosition(-30.0f, 0.0f, 0.0f, DS3D_IMMEDIATE), DS_OK);
        PlayToTheEnd(buffer.Get());
    }
    ExpectPeakNear(wave_output::Peak(CloseAndRead()), 0.5);
}

// DirectSound plays a buffer at full level on the near side and attenuates
// the far side by the pan's hundredths of a decibel: 10^(-|pan| / 2000).
TEST_F(DirectSoundOutputTest, PanAttenuatesTheFarSideByItsHundredthsOfADecibel)
{
    // Covers the centre, both extremes and values between them, since a wrong curve could still be
    // right at the ends. Far-side peaks are about 1600 for -2000, 8019 for 600 and 2845 for 1500;
    // at 10000 either way the result is below one sample step.
    for (const LONG pan : {0L, -10000L, 10000L, -2000L, 600L, 1500L})
    {
        const wave_output::Channels heard = PlayAlone(
            [&]
            {
                ComRef<IDirectSoundBuffer> buffer =
                    SquareWaveBuffer(DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME);
                EXPECT_EQ(buffer->SetPan(pan), DS_OK);
                return buffer;
            });
        const double far = std::pow(10.0, -std::abs(pan) / 2000.0);
        // A positive pan moves the sound right, so the left is the far side; a negative pan makes
        // the right the far side. At 0 neither is attenuated.
        EXPECT_NEAR(wave_output::Peak(heard.left), kAmplitude * (pan > 0 ? far : 1.0), 2.0)
            << "pan " << pan;
        EXPECT_NEAR(wave_output::Peak(heard.right), kAmplitude * (pan < 0 ? far : 1.0), 2.0)
            << "pan " << pan;
    }
}

// A pan set while the buffer plays moves what is still to come.
TEST_F(DirectSoundOutputTest, PanSetWhilePlayingTakesEffect)
{
    const wave_output::Channels heard = PlayAlone(
        [&]
        {
            ComRef<IDirectSoundBuffer> buffer = SquareWaveBuffer(DSBCAPS_CTRLPAN);
            // Playing starts before the pan is set, so the change has to reach a sound already
            // under way. PlayToTheEnd calls Play again once this buffer is returned.
            EXPECT_EQ(buffer->Play(0, 0, 0), DS_OK);
            EXPECT_EQ(buffer->SetPan(DSBPAN_RIGHT), DS_OK);
            return buffer;
        });
    // An unreadable output gives empty channels, and the left count of 0 would then pass the last
    // check by itself.
    ASSERT_FALSE(heard.right.empty());
    EXPECT_NEAR(wave_output::Peak(heard.right), kAmplitude, 2.0);
    // The left may sound until the pan arrives, but for less than half of the frames. A pan taken
    // up only at the next start would leave it sounding throughout.
    EXPECT_LT(wave_output::CountSounding(heard.left), kFrames / 2);
}

// The two channels of a stereo buffer reach their own sides.
TEST_F(DirectSoundOutputTest, StereoBufferKeepsItsChannelsApart)
{
    const wave_output::Channels heard = PlayAlone(
        [&]
        {
            WAVEFORMATEX format = Pcm(2, 22050, 16);
            // Two 16-bit channels make 4 bytes a frame.
            const DSBUFFERDESC description = Description(0, kFrames * 4, &format);
            ComRef<IDirectSoundBuffer> buffer;
            EXPECT_EQ(device->CreateSoundBuffer(&description, buffer.Out(), nullptr), DS_OK);
            std::string samples;
            for (DWORD frame = 0; frame < kFrames; ++frame)
                samples += wave_bytes::U16(static_cast<std::uint16_t>(kAmplitude)) +
                           wave_bytes::U16(static_cast<std::uint16_t>(-kAmplitude / 4));
            void* data = nullptr;
            DWORD bytes = 0;
            EXPECT_EQ(buffer->Lock(0, 0, &data, &bytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER),
                      DS_OK);
            std::memcpy(data, samples.data(), bytes);
            EXPECT_EQ(buffer->Unlock(data, bytes, nullptr, 0), DS_OK);
            return buffer;
        });
    // Guards the dereferenced max_element and min_element below against empty channels. The right
    // channel has the same length, since the reader fills both in pairs.
    ASSERT_GE(heard.left.size(), kFrames);
    EXPECT_NEAR(wave_output::Peak(heard.left), kAmplitude, 2.0);
    EXPECT_NEAR(wave_output::Peak(heard.right), kAmplitude / 4, 2.0);
    // Peak drops the sign, so these two checks add it: the left holds the positive level and the
    // right the negative one. Swapped or mixed channels would fail.
    EXPECT_NEAR(*std::max_element(heard.left.begin(), heard.left.end()), kAmplitude, 2.0);
    EXPECT_NEAR(*std::min_element(heard.right.begin(), heard.right.end()), -kAmplitude / 4, 2.0);
}

// Within the minimum distance a placed sound is not attenuated: to one side
// the near channel is heard at full level and the far one not, and straight
// ahead both are alike.
TEST_F(DirectSoundOutputTest, PlacedSoundIsHeardOnItsSide)
{
    // One unit away is just at the default minimum distance, so only direction changes the level.
    const wave_output::Channels right = PlayAlone([&] { return PlacedBuffer(1.0f, 0.0f); });
    EXPECT_NEAR(wave_output::Peak(right.right), kAmplitude, 2.0);
    // The far channel must stay under 160, one hundredth of the full level.
    EXPECT_LT(wave_output::Peak(right.left), kAmplitude / 100);
    const wave_output::Channels left = PlayAlone([&] { return PlacedBuffer(-1.0f, 0.0f); });
    EXPECT_NEAR(wave_output::Peak(left.left), kAmplitude, 2.0);
    EXPECT_LT(wave_output::Peak(left.right), kAmplitude / 100);
    // Positive z is straight ahead for a listener in the default orientation.
    const wave_output::Channels ahead = PlayAlone([&] { return PlacedBuffer(0.0f, 1.0f); });
    EXPECT_EQ(wave_output::Peak(ahead.left), wave_output::Peak(ahead.right));
    // Panning may share the level between the channels, so more than half is asked for rather than
    // all of it.
    EXPECT_GT(wave_output::Peak(ahead.left), kAmplitude / 2);
}
