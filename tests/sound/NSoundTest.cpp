/*
 * Checks a single sound from its wave file to its DirectSound buffer: creation, volume, pitch,
 * playing, 3D placement, and recovery after the buffer's memory is lost. Each test writes a small
 * square wave, builds a sound on the fixture's device and reads the result back from the buffer
 * rather than trusting the sound's own record. Failures are expected to leave a report in the log
 * and the earlier state in place. The master volume, frequency factor and bit rate are globals
 * that the tests set freely, because the fixture puts them back.
 */
#include "tests/sound/SoundFixture.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>
#include <vector>

using namespace wave_bytes;

namespace
{

using NSoundTest = SoundFixture;

// Copies the buffer's memory as it is now, so a later loss or refill does not change what was
// taken.
std::vector<BYTE> MemoryOf(const CNSound& sound)
{
    const DirectSoundBuffer* buffer = DirectSoundBuffer::From(sound.GetBuffer());
    return std::vector<BYTE>(buffer->Bytes(), buffer->Bytes() + buffer->Size());
}

std::vector<BYTE> Bytes(const std::string& text)
{
    return std::vector<BYTE>(text.begin(), text.end());
}

} // namespace

TEST_F(NSoundTest, TwoDimensionalSoundHasVolumeAndFrequencyControlOnly)
{
    // Made with the same shape as the file's samples, so the buffer can be compared byte for byte,
    // without the wave header.
    const std::string samples = SquareWave(1, 16, 100, 500);
    CNSound sound(device.Get(), WriteSound("flat.wav", PcmWave(1, 22050, 16, 100, 500)), 0);
    ASSERT_TRUE(sound.IsListed());
    // 0xA0 is DirectSound's volume control, 0x80, with its frequency control, 0x20. The 3D sound
    // in the next test adds 0x10, the 3D control, to make 0xB0.
    EXPECT_EQ(BufferOf(sound)->Flags(), 0xA0u);
    EXPECT_EQ(BufferOf(sound)->Algorithm(), DS3DALG_DEFAULT);
    EXPECT_EQ(sound.Get3DBuffer(), nullptr);
    EXPECT_EQ(sound.GetBufferBytes(), samples.size());
    EXPECT_EQ(MemoryOf(sound), Bytes(samples));
    EXPECT_EQ(sound.GetBaseFrequency(), 22050u);
    EXPECT_EQ(sound.GetTypeName(), "CNSound_Data\\Sounds\\flat.wav");
    EXPECT_TRUE(GetLog().Reports().empty());
}

TEST_F(NSoundTest, ThreeDimensionalSoundUsesTheHeadRelatedAlgorithmOfTheBitRate)
{
    const std::string path = WriteSquareWave("round.wav", 16, 100, 500);
    CNSound light(device.Get(), path, 1);
    EXPECT_EQ(BufferOf(light)->Flags(), 0xB0u);
    EXPECT_EQ(BufferOf(light)->Algorithm(), DS3DALG_HRTF_LIGHT);
    ASSERT_NE(light.Get3DBuffer(), nullptr);
    EXPECT_EQ(light.Get3DParameters().dwMode, DS3DMODE_NORMAL);
    EXPECT_EQ(light.Get3DParameters().dwSize, sizeof(DS3DBUFFER));

    // The file is 16 bits in both cases, so it is this setting, read when the sound is made, that
    // picks the algorithm and not the format of the samples.
    g_BitRate = 16;
    CNSound full(device.Get(), path, 1);
    EXPECT_EQ(BufferOf(full)->Algorithm(), DS3DALG_HRTF_FULL);
}

TEST_F(NSoundTest, NewSoundPlaysAtTheMasterVolumeWhichStartsSilent)
{
    CNSound sound(device.Get(), WriteSquareWave("quiet.wav", 16, 10, 500), 0);
    // Volumes are in hundredths of a decibel, with 0 the loudest. The values in these tests fit
    // -7000 x (1 - v)^4, cut to a whole number: 0 gives -7000, and 0.5 gives 0.0625 x 7000 =
    // 437.5, so -437.
    EXPECT_EQ(VolumeOf(sound), -7000);
    // A change of the master volume reaches sounds that already exist, and a sound made afterwards
    // starts from it.
    SetMasterSoundVolume(0.5f);
    EXPECT_EQ(VolumeOf(sound), -437);
    CNSound later(device.Get(), WriteSquareWave("later.wav", 16, 10, 500), 0);
    EXPECT_EQ(VolumeOf(later), -437);
    SetMasterSoundVolume(1.0f);
    EXPECT_EQ(VolumeOf(sound), 0);
    EXPECT_EQ(VolumeOf(later), 0);
}

TEST_F(NSoundTest, SetVolumeIgnoresTheMasterVolume)
{
    SetMasterSoundVolume(0.25f);
    CNSound sound(device.Get(), WriteSquareWave("engine.wav", 16, 10, 500), 0);
    sound.SetVolume(0.75f);
    // 0.25^4 x 7000 is 27.3, so -27 comes from 0.75 alone; the master volume of 0.25 takes no
    // part.
    EXPECT_EQ(VolumeOf(sound), -27);
}

TEST_F(NSoundTest, VolumeDirectSoundRefusesIsReportedAndChangesNothing)
{
    CNSound sound(device.Get(), WriteSquareWave("loud.wav", 16, 10, 500), 0);
    // Sets a known volume first, so the check at the end can tell a refused call from one that
    // moved it.
    sound.SetVolume(1.0f);
    sound.SetVolume(std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(ReportedFromNSound());
    EXPECT_EQ(VolumeOf(sound), 0);
}

TEST_F(NSoundTest, FrequencyScaleMultipliesTheBaseFrequency)
{
    CNSound sound(device.Get(), WriteSquareWave("pitch.wav", 16, 10, 500), 0);
    sound.SetFrequencyScale(2.0f);
    EXPECT_EQ(FrequencyOf(sound), 44100u);
    // The factor applies to the file's 22050 and not to the present 44100, so this gives 11025 and
    // repeated calls don't build up.
    sound.SetFrequencyScale(0.5f);
    EXPECT_EQ(FrequencyOf(sound), 11025u);
    EXPECT_TRUE(GetLog().Reports().empty());
    for (const float factor : {std::numeric_limits<float>::quiet_NaN(), -1.0f, 1.0e30f})
    {
        // Only the last report is looked at, so the old ones must go or one factor's report would
        // pass for the next one's.
        GetLog().ClearReports();
        sound.SetFrequencyScale(factor);
        EXPECT_TRUE(ReportedFromNSound()) << factor;
        EXPECT_EQ(FrequencyOf(sound), 11025u) << factor;
    }
}

TEST_F(NSoundTest, PlayAppliesTheFrequencyFactorAndPlays)
{
    CNSound sound(device.Get(), WriteSquareWave("play.wav", 16, 22050, 500), 0);
    sound.SetFrequencyScale(2.0f);
    g_SoundFrequencyFactor = 1.5f;
    // Play sets the frequency from the global factor, 22050 x 1.5 = 33075, and so replaces the
    // doubling set above instead of multiplying it. The flag 1 loops the sound, so it can't run
    // out before IsPlaying is asked.
    EXPECT_EQ(sound.Play(0, 1), DS_OK);
    EXPECT_EQ(FrequencyOf(sound), 33075u);
    EXPECT_TRUE(sound.IsPlaying());
    sound.Stop();
    EXPECT_FALSE(sound.IsPlaying());
}

TEST_F(NSoundTest, RewindSetsThePlayPositionToTheStart)
{
    CNSound sound(device.Get(), WriteSquareWave("rewind.wav", 16, 100, 500), 0);
    ASSERT_EQ(sound.GetBuffer()->SetCurrentPosition(40), DS_OK);
    sound.Rewind();
    // Starts away from 0, so that a position nobody wrote can't pass for the start.
    DWORD position = 1;
    ASSERT_EQ(sound.GetBuffer()->GetCurrentPosition(&position, nullptr), DS_OK);
    EXPECT_EQ(position, 0u);
}

TEST_F(NSoundTest, MissingFileIsReportedAndLeavesTheSoundWithoutBuffer)
{
    CNSound sound(device.Get(), "Data\\Sounds\\missing.wav", 0);
    EXPECT_TRUE(ReportedFromNSound());
    EXPECT_FALSE(sound.IsListed());
    EXPECT_EQ(sound.GetBuffer(), nullptr);
    EXPECT_EQ(std::count(g_SoundList().begin(), g_SoundList().end(), &sound), 0);
    // Without a buffer each call does nothing. Play gives 0, the same value as DS_OK, so its
    // result alone does not tell that a sound is heard.
    EXPECT_EQ(sound.Play(0, 0), 0);
    EXPECT_FALSE(sound.IsPlaying());
    sound.Stop();
    sound.Rewind();
    sound.SetVolume(1.0f);
    sound.SetFrequencyScale(2.0f);
    EXPECT_EQ(sound.RestoreBuffer(nullptr), 0);
}

TEST_F(NSoundTest, SoundWithoutDeviceIsReported)
{
    CNSound sound(nullptr, WriteSquareWave("nodevice.wav", 16, 10, 500), 0);
    EXPECT_TRUE(ReportedFromNSound());
    EXPECT_FALSE(sound.IsListed());
}

TEST_F(NSoundTest, ListedUntilItEnds)
{
    const std::string path = WriteSquareWave("listed.wav", 16, 10, 500);
    auto first = std::make_unique<CNSound>(device.Get(), path, 0);
    auto second = std::make_unique<CNSound>(device.Get(), path, 1);
    // The list is shared by all sounds, so the test looks at its end and at changes in its size
    // and does not expect exactly two entries.
    ASSERT_GE(g_SoundList().size(), 2u);
    EXPECT_EQ(*std::prev(g_SoundList().end(), 2), first.get());
    EXPECT_EQ(g_SoundList().back(), second.get());
    const std::size_t listed = g_SoundList().size();
    // Ending the earlier sound must take out its own entry and leave the later one in place.
    first.reset();
    EXPECT_EQ(g_SoundList().size(), listed - 1);
    EXPECT_EQ(g_SoundList().back(), second.get());
    second.reset();
    EXPECT_EQ(StandIn()->BufferCount(), 0u);
}

TEST_F(NSoundTest, TwoDimensionalSoundIgnoresPlacement)
{
    CNSound sound(device.Get(), WriteSquareWave("flat2.wav", 16, 10, 500), 0);
    sound.SetPlacement({1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 0.0f});
    sound.SetDistances(5.0f, 50.0f);
    // The calls are accepted without effect: position and distance keep the defaults of a buffer
    // that has no 3D control.
    EXPECT_EQ(BufferOf(sound)->Parameters3D().vPosition.x, 0.0f);
    EXPECT_EQ(BufferOf(sound)->Parameters3D().flMinDistance, DS3D_DEFAULTMINDISTANCE);
}

TEST_F(NSoundTest, ThreeDimensionalPlacementReachesTheBuffer)
{
    CNSound sound(device.Get(), WriteSquareWave("placed.wav", 16, 10, 500), 1);
    sound.SetPlacement({1.0f, 2.0f, 3.0f}, {4.0f, 5.0f, 6.0f});
    sound.SetDistances(5.0f, 50.0f);
    const DS3DBUFFER& parameters = BufferOf(sound)->Parameters3D();
    EXPECT_EQ(parameters.vPosition.z, 3.0f);
    EXPECT_EQ(parameters.vVelocity.y, 5.0f);
    EXPECT_EQ(parameters.flMinDistance, 5.0f);
    EXPECT_EQ(parameters.flMaxDistance, 50.0f);
    // The sound's own copy of the parameters has to agree with what the buffer was given.
    EXPECT_EQ(sound.Get3DParameters().vPosition.x, 1.0f);
}

TEST_F(NSoundTest, PlayingALostSoundRestoresRefillsAndRewindsIt)
{
    const std::string samples = SquareWave(1, 16, 200, 700);
    CNSound sound(device.Get(), WriteSound("lost.wav", PcmWave(1, 22050, 16, 200, 700)), 0);
    ASSERT_EQ(sound.GetBuffer()->SetCurrentPosition(100), DS_OK);
    StandIn()->LoseBuffers();
    // Losing the buffers clears their memory here, so the samples found after Play can only come
    // from reading the file again.
    EXPECT_EQ(MemoryOf(sound), std::vector<BYTE>(samples.size(), 0));

    EXPECT_EQ(sound.Play(0, 1), DS_OK);
    EXPECT_FALSE(BufferOf(sound)->IsLost());
    EXPECT_EQ(MemoryOf(sound), Bytes(samples));
    EXPECT_TRUE(sound.IsPlaying());
}

TEST_F(NSoundTest, RefillAfterTheFileShrankPadsWithTheSilenceOfTheFormat)
{
    struct Case
    {
        std::uint16_t bits;
        BYTE silence;
    };
    for (const Case& format : {Case{8, 0x80}, Case{16, 0x00}})
    {
        const std::string name = "shrinks" + std::to_string(format.bits) + ".wav";
        const std::string path = WriteSquareWave(name, format.bits, 100, 20);
        CNSound sound(device.Get(), path, 0);
        const std::string shorter = SquareWave(1, format.bits, 10, 20);
        // The file is replaced while the sound keeps its buffer size. For 16 bits that leaves 20
        // bytes of samples for a 200 byte buffer, and the other 180 must be filled with silence.
        WriteSound(name, Riff("WAVE", Chunk("fmt ", FormatFields(1, 1, 22050, format.bits)) +
                                          Chunk("data", shorter)));
        StandIn()->LoseBuffers();
        ASSERT_EQ(sound.Play(0, 0), DS_OK);

        std::vector<BYTE> expected = Bytes(shorter);
        // Silence depends on the format: 8 bit samples are unsigned and rest at 0x80, 16 bit
        // samples are signed and rest at 0. Zeros in an 8 bit buffer would be the lowest level,
        // not silence.
        expected.resize(sound.GetBufferBytes(), format.silence);
        EXPECT_EQ(MemoryOf(sound), expected) << format.bits;
        sound.Stop();
    }
}

TEST_F(NSoundTest, RestoreReportsWhetherItRestored)
{
    CNSound sound(device.Get(), WriteSquareWave("restore.wav", 16, 10, 500), 0);
    bool restored = true;
    // A return of 1 means the buffer was not lost and nothing was done. The flag starts true, so
    // the call itself has to clear it.
    EXPECT_EQ(sound.RestoreBuffer(&restored), 1);
    EXPECT_FALSE(restored);
    StandIn()->LoseBuffers();
    // The first three attempts fail with "still lost", so one call to RestoreBuffer has to try
    // again until the fourth works.
    StandIn()->FailRestores(3, DSERR_BUFFERLOST);
    EXPECT_EQ(sound.RestoreBuffer(&restored), 0);
    EXPECT_TRUE(restored);
    EXPECT_FALSE(BufferOf(sound)->IsLost());
}

TEST_F(NSoundTest, RestoreGivesUpWhenRestoreKeepsFailing)
{
    CNSound sound(device.Get(), WriteSquareWave("stuck.wav", 16, 10, 500), 0);
    for (const HRESULT failure : {DSERR_GENERIC, DSERR_BUFFERLOST})
    {
        StandIn()->LoseBuffers();
        StandIn()->FailRestores(1000000, failure);
        bool restored = true;
        // The return value is 0 here as well as after a successful restore; only the flag tells
        // the two apart.
        EXPECT_EQ(sound.RestoreBuffer(&restored), 0);
        EXPECT_FALSE(restored);
        EXPECT_TRUE(BufferOf(sound)->IsLost());
        EXPECT_EQ(sound.Play(0, 0), DSERR_BUFFERLOST);
        // Lets restores work again, so the sound recovers and the next kind of failure starts from
        // a good buffer.
        StandIn()->FailRestores(0, DS_OK);
        ASSERT_EQ(sound.RestoreBuffer(&restored), 0);
        EXPECT_TRUE(restored);
    }
}

TEST_F(NSoundTest, TruncatedFileMakesAShortSoundNotSilence)
{
    const std::string samples = SquareWave(1, 16, 60, 900);
    // The data chunk claims 4000 bytes but holds 60 frames of 2 bytes. The buffer takes the 120
    // that are there, so there is no silent tail.
    CNSound sound(device.Get(),
                  WriteSound("cut.wav", Riff("WAVE", Chunk("fmt ", FormatFields(1, 1, 22050, 16)) +
                                                         ChunkClaiming("data", 4000, samples))),
                  0);
    ASSERT_TRUE(sound.IsListed());
    EXPECT_EQ(sound.GetBufferBytes(), samples.size());
    EXPECT_EQ(MemoryOf(sound), Bytes(samples));
}
