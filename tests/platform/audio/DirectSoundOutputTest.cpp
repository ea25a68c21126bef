// What the buffers sound like: each test plays into OpenAL Soft's wave-file
// output, waits for the sound to end, closes the output and reads the level
// and length of what was written.

#include "tests/platform/audio/DirectSoundFixture.h"
#include "tests/platform/audio/WaveBytes.h"

#include <cmath>
#include <cstring>

namespace
{

constexpr int kAmplitude = 16000;
constexpr DWORD kFrames = 2205;

class DirectSoundOutputTest : public DirectSoundFixture
{
protected:
    // A mono 16-bit square wave of kFrames frames at 22050 Hz.
    ComRef<IDirectSoundBuffer> SquareWaveBuffer(DWORD flags)
    {
        ComRef<IDirectSoundBuffer> buffer = MakeBuffer(flags, kFrames * 2);
        const std::string samples = wave_bytes::SquareWave(1, 16, kFrames, kAmplitude);
        void* data = nullptr;
        DWORD bytes = 0;
        EXPECT_EQ(buffer->Lock(0, 0, &data, &bytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
        std::memcpy(data, samples.data(), bytes);
        EXPECT_EQ(buffer->Unlock(data, bytes, nullptr, 0), DS_OK);
        return buffer;
    }

    void PlayToTheEnd(IDirectSoundBuffer* buffer)
    {
        ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
        ASSERT_TRUE(wave_output::WaitUntil([&] { return !IsPlaying(buffer); }));
    }

    // Releases the device; the output file is complete once the last buffer
    // is released too.
    std::vector<std::int16_t> CloseAndRead()
    {
        device.Reset();
        return wave_output::ReadSamples();
    }

    static void ExpectPeakNear(int peak, double gain)
    {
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
    EXPECT_NEAR(static_cast<double>(wave_output::CountSounding(samples)), kFrames, 2.0);
}

TEST_F(DirectSoundOutputTest, VolumeIsHundredthsOfADecibel)
{
    {
        ComRef<IDirectSoundBuffer> buffer = SquareWaveBuffer(DSBCAPS_CTRLVOLUME);
        ASSERT_EQ(buffer->SetVolume(-602), DS_OK);
        PlayToTheEnd(buffer.Get());
    }
    ExpectPeakNear(wave_output::Peak(CloseAndRead()), std::pow(10.0, -602 / 2000.0));
}

TEST_F(DirectSoundOutputTest, DoubleFrequencyPlaysInHalfTheTime)
{
    {
        ComRef<IDirectSoundBuffer> buffer = SquareWaveBuffer(DSBCAPS_CTRLFREQUENCY);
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
        ASSERT_EQ(threeD->SetMinDistance(1.0f, DS3D_IMMEDIATE), DS_OK);
        ASSERT_EQ(threeD->SetPosition(0.0f, 0.0f, 4.0f, DS3D_IMMEDIATE), DS_OK);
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
        ASSERT_EQ(threeD->SetMaxDistance(2.0f, DS3D_IMMEDIATE), DS_OK);
        ASSERT_EQ(threeD->SetPosition(-30.0f, 0.0f, 0.0f, DS3D_IMMEDIATE), DS_OK);
        PlayToTheEnd(buffer.Get());
    }
    ExpectPeakNear(wave_output::Peak(CloseAndRead()), 0.5);
}
