// Sound effects as they are heard: each test plays into OpenAL Soft's
// wave-file output, waits for the end, closes the output and reads the level.

#include "tests/sound/SoundFixture.h"

#include <cmath>
#include <memory>

namespace
{

constexpr int kAmplitude = 16000;
constexpr std::uint32_t kFrames = 2205;

class SoundOutputTest : public SoundFixture
{
protected:
    int PlayAndReadPeak(const std::function<void(CNSound&)>& prepare, int is3D)
    {
        {
            CNSound sound(device.Get(), WriteSquareWave("level.wav", 16, kFrames, kAmplitude),
                          is3D);
            prepare(sound);
            EXPECT_EQ(sound.Play(0, 0), DS_OK);
            EXPECT_TRUE(wave_output::WaitUntil([&] { return !sound.IsPlaying(); }));
        }
        device.Reset();
        return wave_output::Peak(wave_output::ReadSamples());
    }
};

} // namespace

TEST_F(SoundOutputTest, MasterVolumeOfOneHalfPlaysAtMinus437)
{
    SetMasterSoundVolume(0.5f);
    const int peak = PlayAndReadPeak([](CNSound&) {}, 0);
    EXPECT_NEAR(peak, kAmplitude * std::pow(10.0, -437 / 2000.0), 2.0);
}

TEST_F(SoundOutputTest, FullMasterVolumePlaysTheFileAsItIs)
{
    SetMasterSoundVolume(1.0f);
    EXPECT_NEAR(PlayAndReadPeak([](CNSound&) {}, 0), kAmplitude, 2.0);
}

TEST_F(SoundOutputTest, SoundCreatedBeforeAnyMasterVolumeIsNearlySilent)
{
    const int peak = PlayAndReadPeak([](CNSound&) {}, 0);
    EXPECT_NEAR(peak, kAmplitude * std::pow(10.0, -7000 / 2000.0), 2.0);
}

TEST_F(SoundOutputTest, ThreeDimensionalSoundFadesWithDistance)
{
    SetMasterSoundVolume(1.0f);
    const int peak = PlayAndReadPeak(
        [](CNSound& sound)
        {
            sound.SetDistances(1.0f, 1000.0f);
            sound.SetPlacement({0.0f, 0.0f, 2.0f}, {0.0f, 0.0f, 0.0f});
        },
        1);
    EXPECT_NEAR(peak, kAmplitude / 2.0, 2.0);
}

// The first 3D sound asks for head-related mixing; the output keeps running,
// so what was heard before it stays in the output.
TEST_F(SoundOutputTest, FirstThreeDimensionalSoundKeepsWhatWasHeardBefore)
{
    SetMasterSoundVolume(1.0f);
    {
        CNSound flat(device.Get(), WriteSquareWave("flat.wav", 16, kFrames, kAmplitude), 0);
        ASSERT_EQ(flat.Play(0, 0), DS_OK);
        ASSERT_TRUE(wave_output::WaitUntil([&] { return !flat.IsPlaying(); }));
        CNSound placed(device.Get(), WriteSquareWave("placed.wav", 16, kFrames, kAmplitude / 4), 1);
        ASSERT_TRUE(StandIn()->HrtfRequested());
        ASSERT_EQ(placed.Play(0, 0), DS_OK);
        ASSERT_TRUE(wave_output::WaitUntil([&] { return !placed.IsPlaying(); }));
    }
    device.Reset();
    const std::vector<std::int16_t> samples = wave_output::ReadSamples();
    EXPECT_NEAR(wave_output::Peak(samples), kAmplitude, 2.0) << "the 2D sound was cut";
    EXPECT_GE(wave_output::CountSounding(samples), 2 * kFrames - 4);
}
