/*
 * These tests check the sound device: how it is created, which buffer descriptions it refuses, how
 * it duplicates buffers, and what happens when buffers are lost. Most of them fill in a wave
 * format and a buffer description, pass them to CreateSoundBuffer and compare the result code.
 * StandIn gives access to the device's inner state, such as the number of live buffers, and can
 * also make buffers lost or let restores fail. A lost buffer has to be restored before it can be
 * played or locked again.
 */
#include "tests/platform/audio/DirectSoundFixture.h"

#include <vector>

namespace
{

using DirectSoundDeviceTest = DirectSoundFixture;

// One buffer description with the error it must cause. The algorithm is held as a pointer, so a
// row can refer to a GUID constant without copying it.
struct RefusedDescription
{
    const char* what;
    DWORD size;
    DWORD flags;
    DWORD bytes;
    WORD tag;
    WORD channels;
    WORD bits;
    const GUID* algorithm;
    HRESULT expected;
};

} // namespace

TEST(DirectSoundCreate, RefusesWhatTheRealCallRefuses)
{
    // This test does not use the fixture, so it installs the audio output itself before creating a
    // device.
    wave_output::Install();
    // A value that is not null, so the check below can tell that the failed call cleared it.
    IDirectSound8* device = reinterpret_cast<IDirectSound8*>(1);
    EXPECT_EQ(DirectSoundCreate8(nullptr, nullptr, nullptr), DSERR_INVALIDPARAM);
    // The outer object is no real object. The call must refuse it for not being null, without
    // using it.
    EXPECT_EQ(DirectSoundCreate8(nullptr, &device, reinterpret_cast<IUnknown*>(8)),
              DSERR_NOAGGREGATION);
    EXPECT_EQ(device, nullptr);
    // A valid GUID that names an algorithm and not a device, so no driver is found for it.
    EXPECT_EQ(DirectSoundCreate8(&DS3DALG_HRTF_FULL, &device, nullptr), DSERR_NODRIVER);
}

TEST_F(DirectSoundDeviceTest, RefusesBufferDescriptionsTheRealDeviceRefuses)
{
    // Each row is meant to fail for one reason, so the other fields stay valid. The sizes fit the
    // sample frames: 66 bytes are 22 frames of 24-bit mono, and 96 bytes are 8 frames of six
    // 16-bit channels. Stereo is a fine format by itself, so on a 3D buffer it gives
    // DSERR_INVALIDPARAM and not DSERR_BADFORMAT.
    const std::vector<RefusedDescription> cases = {
        {"size of another structure", 20, DSBCAPS_CTRLVOLUME, 64, 1, 1, 16, &DS3DALG_DEFAULT,
         DSERR_INVALIDPARAM},
        {"primary buffer", sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER, 64, 1, 1, 16,
         &DS3DALG_DEFAULT, DSERR_UNSUPPORTED},
        {"too small", sizeof(DSBUFFERDESC), 0, DSBSIZE_MIN - 1, 1, 1, 16, &DS3DALG_DEFAULT,
         DSERR_INVALIDPARAM},
        {"too large", sizeof(DSBUFFERDESC), 0, DSBSIZE_MAX + 1, 1, 1, 16, &DS3DALG_DEFAULT,
         DSERR_INVALIDPARAM},
        {"3D with pan", sizeof(DSBUFFERDESC), DSBCAPS_CTRL3D | DSBCAPS_CTRLPAN, 64, 1, 1, 16,
         &DS3DALG_DEFAULT, DSERR_INVALIDPARAM},
        {"hardware and software", sizeof(DSBUFFERDESC), DSBCAPS_LOCHARDWARE | DSBCAPS_LOCSOFTWARE,
         64, 1, 1, 16, &DS3DALG_DEFAULT, DSERR_INVALIDPARAM},
        {"3D algorithm on a 2D buffer", sizeof(DSBUFFERDESC), DSBCAPS_CTRLVOLUME, 64, 1, 1, 16,
         &DS3DALG_HRTF_LIGHT, DSERR_INVALIDPARAM},
        {"unknown algorithm", sizeof(DSBUFFERDESC), DSBCAPS_CTRL3D, 64, 1, 1, 16,
         &IID_IDirectSound8, DSERR_INVALIDPARAM},
        {"compressed format", sizeof(DSBUFFERDESC), 0, 64, 2, 1, 4, &DS3DALG_DEFAULT,
         DSERR_BADFORMAT},
        {"24-bit samples", sizeof(DSBUFFERDESC), 0, 66, 1, 1, 24, &DS3DALG_DEFAULT,
         DSERR_BADFORMAT},
        {"six channels", sizeof(DSBUFFERDESC), 0, 96, 1, 6, 16, &DS3DALG_DEFAULT, DSERR_BADFORMAT},
        {"stereo 3D", sizeof(DSBUFFERDESC), DSBCAPS_CTRL3D, 64, 1, 2, 16, &DS3DALG_DEFAULT,
         DSERR_INVALIDPARAM},
    };
    for (const RefusedDescription& refused : cases)
    {
        WAVEFORMATEX format = Pcm(refused.channels, 22050, refused.bits);
        format.wFormatTag = refused.tag;
        DSBUFFERDESC description = Description(refused.flags, refused.bytes, &format);
        description.dwSize = refused.size;
        description.guid3DAlgorithm = *refused.algorithm;
        // Set to a value other than null to prove that a refused call clears the output.
        IDirectSoundBuffer* buffer = reinterpret_cast<IDirectSoundBuffer*>(1);
        EXPECT_EQ(device->CreateSoundBuffer(&description, &buffer, nullptr), refused.expected)
            << refused.what;
        EXPECT_EQ(buffer, nullptr) << refused.what;
    }
    // A refused description must not leave a buffer behind in the device's count.
    EXPECT_EQ(StandIn()->BufferCount(), 0u);
}

TEST_F(DirectSoundDeviceTest, RefusesFormatsWhoseFieldsDisagree)
{
    WAVEFORMATEX format = Pcm(1, 22050, 16);
    // One channel of 16 bits makes a block of 1 * 16 / 8 = 2 bytes, so 4 contradicts the other
    // fields.
    format.nBlockAlign = 4;
    DSBUFFERDESC description = Description(0, 64, &format);
    ComRef<IDirectSoundBuffer> buffer;
    EXPECT_EQ(device->CreateSoundBuffer(&description, buffer.Out(), nullptr), DSERR_BADFORMAT);
    // The description points to this variable, so assigning to it changes what the next call sees.
    // Starting from a correct format keeps the errors apart.
    format = Pcm(1, 22050, 16);
    // The right value would be 22050 * 2 = 44100 bytes per second.
    format.nAvgBytesPerSec = 1;
    EXPECT_EQ(device->CreateSoundBuffer(&description, buffer.Out(), nullptr), DSERR_BADFORMAT);
    format = Pcm(1, DSBFREQUENCY_MAX + 1, 16);
    EXPECT_EQ(device->CreateSoundBuffer(&description, buffer.Out(), nullptr), DSERR_BADFORMAT);
    // A missing format is a bad argument and not a bad format, hence the other error code.
    description.lpwfxFormat = nullptr;
    EXPECT_EQ(device->CreateSoundBuffer(&description, buffer.Out(), nullptr), DSERR_INVALIDPARAM);
    EXPECT_EQ(device->CreateSoundBuffer(nullptr, buffer.Out(), nullptr), DSERR_INVALIDPARAM);
    EXPECT_EQ(device->CreateSoundBuffer(&description, nullptr, nullptr), DSERR_INVALIDPARAM);
}

TEST_F(DirectSoundDeviceTest, HeadRelatedAlgorithmIsAHintToTheOutput)
{
    WAVEFORMATEX format = Pcm(1, 22050, 16);
    DSBUFFERDESC description = Description(DSBCAPS_CTRL3D, 64, &format);
    ComRef<IDirectSoundBuffer> plain;
    ASSERT_EQ(device->CreateSoundBuffer(&description, plain.Out(), nullptr), DS_OK);
    // Checked before the second buffer is made: a 3D buffer with the default algorithm must not
    // ask for head-related output.
    EXPECT_FALSE(StandIn()->HrtfRequested());

    // Only the algorithm changes, so the request seen below must come from it.
    description.guid3DAlgorithm = DS3DALG_HRTF_FULL;
    ComRef<IDirectSoundBuffer> headRelated;
    ASSERT_EQ(device->CreateSoundBuffer(&description, headRelated.Out(), nullptr), DS_OK);
    EXPECT_TRUE(StandIn()->HrtfRequested());
    EXPECT_EQ(DirectSoundBuffer::From(headRelated.Get())->Algorithm(), DS3DALG_HRTF_FULL);
}

TEST_F(DirectSoundDeviceTest, CooperativeLevelIsKept)
{
    EXPECT_EQ(device->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
    EXPECT_EQ(StandIn()->CooperativeLevel(), DSSCL_PRIORITY);
    // Levels run from DSSCL_NORMAL (1) to DSSCL_WRITEPRIMARY (4). The values just outside are
    // refused, and the level set before must remain.
    EXPECT_EQ(device->SetCooperativeLevel(nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(device->SetCooperativeLevel(nullptr, DSSCL_WRITEPRIMARY + 1), DSERR_INVALIDPARAM);
    EXPECT_EQ(StandIn()->CooperativeLevel(), DSSCL_PRIORITY);
}

TEST_F(DirectSoundDeviceTest, DuplicateSharesTheMemoryButNotTheSettings)
{
    ComRef<IDirectSoundBuffer> original = MakeBuffer(DSBCAPS_CTRLVOLUME, 64);
    ASSERT_EQ(original->SetVolume(-300), DS_OK);
    ComRef<IDirectSoundBuffer> duplicate;
    ASSERT_EQ(device->DuplicateSoundBuffer(original.Get(), duplicate.Out()), DS_OK);
    EXPECT_EQ(StandIn()->BufferCount(), 2u);

    LONG volume = 0;
    // The duplicate starts with the volume the original had at that moment. From then on each has
    // its own, so -900 on the duplicate leaves the original at -300.
    ASSERT_EQ(duplicate->GetVolume(&volume), DS_OK);
    EXPECT_EQ(volume, -300);
    ASSERT_EQ(duplicate->SetVolume(-900), DS_OK);
    ASSERT_EQ(original->GetVolume(&volume), DS_OK);
    EXPECT_EQ(volume, -300);

    void* data = nullptr;
    DWORD bytes = 0;
    ASSERT_EQ(original->Lock(0, 64, &data, &bytes, nullptr, nullptr, 0), DS_OK);
    static_cast<BYTE*>(data)[10] = 0x5A;
    ASSERT_EQ(original->Unlock(data, bytes, nullptr, 0), DS_OK);
    // Written through the original and read through the duplicate, which shows that both use the
    // same memory.
    EXPECT_EQ(DirectSoundBuffer::From(duplicate.Get())->Bytes()[10], 0x5A);

    EXPECT_EQ(device->DuplicateSoundBuffer(nullptr, duplicate.Out()), DSERR_INVALIDPARAM);
}

TEST_F(DirectSoundDeviceTest, LostBuffersRefusePlayAndLockUntilRestored)
{
    ComRef<IDirectSoundBuffer> buffer = MakeBuffer(0, 64);
    StandIn()->LoseBuffers();

    DWORD status = 0;
    ASSERT_EQ(buffer->GetStatus(&status), DS_OK);
    EXPECT_EQ(status & DSBSTATUS_BUFFERLOST, DSBSTATUS_BUFFERLOST);
    // Until it is restored, a lost buffer refuses to play or lock but still answers GetStatus,
    // which is how a caller learns of the loss.
    EXPECT_EQ(buffer->Play(0, 0, 0), DSERR_BUFFERLOST);
    void* data = nullptr;
    DWORD bytes = 0;
    EXPECT_EQ(buffer->Lock(0, 64, &data, &bytes, nullptr, nullptr, 0), DSERR_BUFFERLOST);

    // The next two restores fail and the third succeeds, as for a caller that has to keep trying
    // until the device is available again.
    StandIn()->FailRestores(2, DSERR_BUFFERLOST);
    EXPECT_EQ(buffer->Restore(), DSERR_BUFFERLOST);
    EXPECT_EQ(buffer->Restore(), DSERR_BUFFERLOST);
    EXPECT_EQ(buffer->Restore(), DS_OK);
    ASSERT_EQ(buffer->GetStatus(&status), DS_OK);
    EXPECT_EQ(status & DSBSTATUS_BUFFERLOST, 0u);
    // The earlier failed Lock must not have left a lock behind, or this one would be refused.
    EXPECT_EQ(buffer->Lock(0, 64, &data, &bytes, nullptr, nullptr, 0), DS_OK);
    EXPECT_EQ(buffer->Unlock(data, bytes, nullptr, 0), DS_OK);
}

TEST_F(DirectSoundDeviceTest, LosingABufferSilencesItsMemory)
{
    // Eight-bit samples are unsigned, so silence is 0x80 and not 0. That tells real silence apart
    // from memory that was merely zeroed.
    WAVEFORMATEX format = Pcm(1, 22050, 8);
    const DSBUFFERDESC description = Description(0, 8, &format);
    ComRef<IDirectSoundBuffer> buffer;
    ASSERT_EQ(device->CreateSoundBuffer(&description, buffer.Out(), nullptr), DS_OK);
    void* data = nullptr;
    DWORD bytes = 0;
    ASSERT_EQ(buffer->Lock(0, 8, &data, &bytes, nullptr, nullptr, 0), DS_OK);
    // Filled with a value that is not silence, so the check below can see the change.
    std::fill_n(static_cast<BYTE*>(data), bytes, BYTE{7});
    ASSERT_EQ(buffer->Unlock(data, bytes, nullptr, 0), DS_OK);

    StandIn()->LoseBuffers();
    // Read without a restore in between: the contents are gone as soon as the buffer is lost, and
    // a caller has to write its samples again.
    const BYTE* memory = DirectSoundBuffer::From(buffer.Get())->Bytes();
    EXPECT_EQ(std::vector<BYTE>(memory, memory + 8), std::vector<BYTE>(8, 0x80));
}
