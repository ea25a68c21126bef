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
        return wave_output::Peak(PlayAndRead(prepare, is3D).left);
    }

    wave_output::Channels PlayAndRead(const std::function<void(CNSound&)>& prepare, int is3D)
    {
        {
            CNSound sound(device.Get(), WriteSquareWave("level.wav", 16, kFrames, kAmplitude),
                          is3D);
            prepare(sound);
            EXPECT_EQ(sound.Play(0, 0), DS_OK);
            EXPECT_TRUE(wave_output::WaitUntil([&] { return !sound.IsPlaying(); }));
        }
        device.Reset();
        return wave_output::ReadChannels();
    }
};

} // namespace

TEST_F(SoundOutputTest, MasterVolumeOfOneHalfPlaysAtMinus437)
{
    SetMasterSoundVolume(0.5f);
    const int peak = PlayAndReadPeak([](CNSound&) {}, 0);
    EXPECT_NEAR(peak, kAmplitude * std::pow(10.0, -437 / 2000.0), 2.0);
}

// A mono sound is heard at its own level on both sides, as DirectSound plays
// a centred buffer.
TEST_F(SoundOutputTest, FullMasterVolumePlaysTheFileAsItIsOnBothSides)
{
    SetMasterSoundVolume(1.0f);
    const wave_output::Channels heard = PlayAndRead([](CNSound&) {}, 0);
    EXPECT_NEAR(wave_output::Peak(heard.left), kAmplitude, 2.0);
    EXPECT_NEAR(wave_output::Peak(heard.right), kAmplitude, 2.0);
    EXPECT_EQ(heard.left, heard.right);
}

TEST_F(SoundOutputTest, SoundCreatedBeforeAnyMasterVolumeIsNearlySilent)
{
    const int peak = PlayAndReadPeak([](CNSound&) {}, 0);
    EXPECT_NEAR(peak, kAmplitude * std::pow(10.0, -7000 / 2000.0), 2.0);
}

// Placed to the listener's right, twice the minimum distance away: the right
// side hears half the level, the left side next to nothing.
TEST_F(SoundOutputTest, ThreeDimensionalSoundFadesWithDistanceAndIsHeardOnItsSide)
{
    SetMasterSoundVolume(1.0f);
    const wave_output::Channels heard = PlayAndRead(
        [](CNSound& sound)
        {
            sound.SetDistances(1.0f, 1000.0f);
            sound.SetPlacement({2.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        },
        1);
    EXPECT_NEAR(wave_output::Peak(heard.right), kAmplitude / 2.0, 2.0);
    EXPECT_LT(wave_output::Peak(heard.left), kAmplitude / 100);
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
