/*
 * These tests check a single sound buffer through its public interface: locking and unlocking its
 * memory, its volume, pan and frequency controls, structure sizes, the play position, playback and
 * interface queries. MakeBuffer gives each test its own buffer with the flags and size it needs,
 * and DirectSoundBuffer::From reaches behind the interface to look at the memory or the lock
 * state. A buffer holds one lock at a time, and Unlock must be given the pointers and sizes that
 * belong to it. Bad arguments are told apart from calls made in the wrong state by
 * DSERR_INVALIDPARAM and DSERR_INVALIDCALL.
 */
#include "tests/platform/audio/DirectSoundFixture.h"

#include <vector>

namespace
{

using DirectSoundBufferTest = DirectSoundFixture;

// One row of arguments for Lock with the result it must give; the text names the row when a check
// fails.
struct LockCall
{
    const char* what;
    DWORD offset;
    DWORD bytes;
    DWORD flags;
    HRESULT expected;
};

} // namespace

TEST_F(DirectSoundBufferTest, LockHandsOutTheBufferMemoryAndUnlockKeepsIt)
{
    ComRef<IDirectSoundBuffer> buffer = MakeBuffer(0, 100);
    void* first = nullptr;
    DWORD firstBytes = 0;
    // The second pointer and size may be null when the range does not wrap.
    ASSERT_EQ(buffer->Lock(20, 30, &first, &firstBytes, nullptr, nullptr, 0), DS_OK);
    const BYTE* memory = DirectSoundBuffer::From(buffer.Get())->Bytes();
    EXPECT_EQ(first, memory + 20);
    EXPECT_EQ(firstBytes, 30u);
    std::fill_n(static_cast<BYTE*>(first), firstBytes, BYTE{0x11});
    ASSERT_EQ(buffer->Unlock(first, firstBytes, nullptr, 0), DS_OK);
    // The lock covers bytes 20 to 49, as 20 + 30 = 50 is the first byte past it. The neighbours at
    // 19 and 50 must keep their zeros.
    EXPECT_EQ(memory[19], 0);
    EXPECT_EQ(memory[20], 0x11);
    EXPECT_EQ(memory[49], 0x11);
    EXPECT_EQ(memory[50], 0);
}

TEST_F(DirectSoundBufferTest, LockPastTheEndWrapsToTheStart)
{
    ComRef<IDirectSoundBuffer> buffer = MakeBuffer(0, 100);
    void* first = nullptr;
    void* second = nullptr;
    DWORD firstBytes = 0;
    DWORD secondBytes = 0;
    // The range would end at 130 in a buffer of 100 bytes, so it is split: 20 bytes from offset 80
    // to the end, then the other 30 from the start.
    ASSERT_EQ(buffer->Lock(80, 50, &first, &firstBytes, &second, &secondBytes, 0), DS_OK);
    const BYTE* memory = DirectSoundBuffer::From(buffer.Get())->Bytes();
    EXPECT_EQ(first, memory + 80);
    EXPECT_EQ(firstBytes, 20u);
    EXPECT_EQ(second, memory);
    EXPECT_EQ(secondBytes, 30u);
    // One byte more than the second part has. The refusal must leave the lock in place, or the
    // correct Unlock on the next line would fail.
    EXPECT_EQ(buffer->Unlock(first, firstBytes, second, 31), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Unlock(first, firstBytes, second, secondBytes), DS_OK);
}

TEST_F(DirectSoundBufferTest, EntireBufferLockIgnoresTheByteCount)
{
    ComRef<IDirectSoundBuffer> buffer = MakeBuffer(0, 100);
    void* first = nullptr;
    DWORD firstBytes = 0;
    // Zero bytes are refused without this flag; with it the size comes from the buffer.
    ASSERT_EQ(buffer->Lock(0, 0, &first, &firstBytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER),
              DS_OK);
    EXPECT_EQ(firstBytes, 100u);
    EXPECT_EQ(buffer->Unlock(first, firstBytes, nullptr, 0), DS_OK);
}

TEST_F(DirectSoundBufferTest, RefusesLocksTheRealBufferRefuses)
{
    ComRef<IDirectSoundBuffer> buffer = MakeBuffer(0, 100);
    // The first valid offset past the data is already refused, so 100 fails in a buffer of 100
    // bytes just as 5000 does. A lock may cover the whole buffer but not one byte more, hence 101.
    const std::vector<LockCall> cases = {
        {"offset at the end", 100, 10, 0, DSERR_INVALIDPARAM},
        {"offset past the end", 5000, 10, 0, DSERR_INVALIDPARAM},
        {"no bytes", 0, 0, 0, DSERR_INVALIDPARAM},
        {"more than the buffer", 0, 101, 0, DSERR_INVALIDPARAM},
        {"unknown flag", 0, 10, 0x8, DSERR_INVALIDPARAM},
    };
    for (const LockCall& call : cases)
    {
        void* first = nullptr;
        DWORD firstBytes = 0;
        EXPECT_EQ(buffer->Lock(call.offset, call.bytes, &first, &firstBytes, nullptr, nullptr,
                               call.flags),
                  call.expected)
            << call.what;
        // A refused call must not leave the buffer marked as locked, which would also spoil the
        // later rows.
        EXPECT_FALSE(DirectSoundBuffer::From(buffer.Get())->IsLocked()) << call.what;
    }
    DWORD bytes = 0;
    EXPECT_EQ(buffer->Lock(0, 10, nullptr, &bytes, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
}

TEST_F(DirectSoundBufferTest, RefusesASecondLockAndAForeignUnlock)
{
    ComRef<IDirectSoundBuffer> buffer = MakeBuffer(0, 100);
    void* first = nullptr;
    DWORD firstBytes = 0;
    // Nothing is locked yet, so the state is at fault and not the arguments.
    EXPECT_EQ(buffer->Unlock(nullptr, 0, nullptr, 0), DSERR_INVALIDCALL);
    ASSERT_EQ(buffer->Lock(0, 10, &first, &firstBytes, nullptr, nullptr, 0), DS_OK);
    void* again = nullptr;
    DWORD againBytes = 0;
    // The second range does not overlap the first and is refused all the same, because the lock
    // counts for the whole buffer.
    EXPECT_EQ(buffer->Lock(50, 10, &again, &againBytes, nullptr, nullptr, 0), DSERR_INVALIDCALL);

    BYTE elsewhere[10] = {};
    // A foreign pointer, a size above the locked one and a size without a second pointer are each
    // refused while the lock stays, so the matching Unlock still works. After that one the buffer
    // is no longer locked.
    EXPECT_EQ(buffer->Unlock(elsewhere, 10, nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Unlock(first, 11, nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Unlock(first, 10, nullptr, 4), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Unlock(first, 10, nullptr, 0), DS_OK);
    EXPECT_EQ(buffer->Unlock(first, 10, nullptr, 0), DSERR_INVALIDCALL);
}

TEST_F(DirectSoundBufferTest, ControlsWorkOnlyWhenAskedForAndWithinRange)
{
    ComRef<IDirectSoundBuffer> plain = MakeBuffer(0, 64);
    LONG value = 0;
    DWORD frequency = 0;
    // Controls are granted by the creation flags. A buffer made without them refuses even values
    // that are within range, for reading as well as for setting.
    EXPECT_EQ(plain->SetVolume(-100), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->GetVolume(&value), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->SetPan(100), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->SetFrequency(11025), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->GetFrequency(&frequency), DSERR_CONTROLUNAVAIL);

    ComRef<IDirectSoundBuffer> buffer =
        MakeBuffer(DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY, 64);
    // Each control is tried one step outside its limits first and then with a valid value that
    // must read back unchanged. Volume is in hundredths of a decibel, so -437 means -4.37 dB.
    EXPECT_EQ(buffer->SetVolume(DSBVOLUME_MIN - 1), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->SetVolume(DSBVOLUME_MAX + 1), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->SetVolume(-437), DS_OK);
    EXPECT_EQ(buffer->GetVolume(&value), DS_OK);
    EXPECT_EQ(value, -437);

    EXPECT_EQ(buffer->SetPan(DSBPAN_RIGHT + 1), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->SetPan(DSBPAN_LEFT), DS_OK);
    EXPECT_EQ(buffer->GetPan(&value), DS_OK);
    EXPECT_EQ(value, DSBPAN_LEFT);

    EXPECT_EQ(buffer->SetFrequency(DSBFREQUENCY_MIN - 1), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->SetFrequency(DSBFREQUENCY_MAX + 1), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->SetFrequency(44100), DS_OK);
    EXPECT_EQ(buffer->GetFrequency(&frequency), DS_OK);
    EXPECT_EQ(frequency, 44100u);
    // This constant is 0 and lies below DSBFREQUENCY_MIN, so it has to be handled before the range
    // check. It brings back the rate of the buffer's format, 22050, in place of the 44100 set
    // above.
    EXPECT_EQ(buffer->SetFrequency(DSBFREQUENCY_ORIGINAL), DS_OK);
    EXPECT_EQ(buffer->GetFrequency(&frequency), DS_OK);
    EXPECT_EQ(frequency, 22050u);
}

TEST_F(DirectSoundBufferTest, SizesOfStructuresAreChecked)
{
    ComRef<IDirectSoundBuffer> buffer = MakeBuffer(DSBCAPS_CTRLVOLUME, 64);
    DSBCAPS caps;
    caps.dwSize = sizeof(DSBCAPS) - 4;
    EXPECT_EQ(buffer->GetCaps(&caps), DSERR_INVALIDPARAM);
    caps.dwSize = sizeof(DSBCAPS);
    ASSERT_EQ(buffer->GetCaps(&caps), DS_OK);
    EXPECT_EQ(caps.dwBufferBytes, 64u);
    // Masked, because the buffer may report further flags besides the one asked for.
    EXPECT_EQ(caps.dwFlags & DSBCAPS_CTRLVOLUME, DSBCAPS_CTRLVOLUME);

    WAVEFORMATEX format;
    DWORD written = 0;
    EXPECT_EQ(buffer->GetFormat(&format, sizeof(WAVEFORMATEX) - 1, &written), DSERR_INVALIDPARAM);
    // A null format asks only for the size needed, so a caller can find out how much room to
    // provide.
    ASSERT_EQ(buffer->GetFormat(nullptr, 0, &written), DS_OK);
    EXPECT_EQ(written, sizeof(WAVEFORMATEX));
    ASSERT_EQ(buffer->GetFormat(&format, sizeof(WAVEFORMATEX), &written), DS_OK);
    EXPECT_EQ(format.nSamplesPerSec, 22050u);
    EXPECT_EQ(format.wBitsPerSample, 16);
}

TEST_F(DirectSoundBufferTest, PositionIsKeptWhileStoppedAndRefusedPastTheEnd)
{
    ComRef<IDirectSoundBuffer> buffer = MakeBuffer(0, 1000);
    // Positions run from 0 to 999 here; the size itself is already past the end.
    EXPECT_EQ(buffer->SetCurrentPosition(1000), DSERR_INVALIDPARAM);
    ASSERT_EQ(buffer->SetCurrentPosition(400), DS_OK);
    DWORD play = 0;
    DWORD write = 0;
    ASSERT_EQ(buffer->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_EQ(play, 400u);
    // At least one of the two outputs must be given; the other may be null.
    EXPECT_EQ(buffer->GetCurrentPosition(nullptr, nullptr), DSERR_INVALIDPARAM);
}

TEST_F(DirectSoundBufferTest, PlayRefusesReservedPriorityAndUnknownFlags)
{
    ComRef<IDirectSoundBuffer> buffer = MakeBuffer(0, 1000);
    EXPECT_EQ(buffer->Play(1, 0, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Play(0, 1, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Play(0, 0, 0x4), DSERR_INVALIDPARAM);
    // None of the refused calls may have started playback.
    EXPECT_FALSE(IsPlaying(buffer.Get()));
}

TEST_F(DirectSoundBufferTest, LoopingBufferPlaysUntilStopped)
{
    // 200 bytes are 100 samples of 16 bits, about 4.5 ms at 22050 Hz. The buffer is that short,
    // yet it must not end by itself while it loops.
    ComRef<IDirectSoundBuffer> buffer = MakeBuffer(0, 200);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    DWORD status = 0;
    ASSERT_EQ(buffer->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    ASSERT_EQ(buffer->Stop(), DS_OK);
    ASSERT_EQ(buffer->GetStatus(&status), DS_OK);
    // Stop clears the looping bit together with the playing bit.
    EXPECT_EQ(status, 0u);
}

TEST_F(DirectSoundBufferTest, OneShotBufferEndsAndStartsAgainFromTheStart)
{
    // One second: long enough to be still playing when the test looks again.
    ComRef<IDirectSoundBuffer> buffer = MakeBuffer(0, 44100);
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    ASSERT_TRUE(wave_output::WaitUntil([&] { return !IsPlaying(buffer.Get()); }));
    // Starts at 1 so that the 0 must come from the call: a buffer that ran to its end goes back to
    // its start, ready for the next Play.
    DWORD play = 1;
    ASSERT_EQ(buffer->GetCurrentPosition(&play, nullptr), DS_OK);
    EXPECT_EQ(play, 0u);
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    EXPECT_TRUE(IsPlaying(buffer.Get()));
}

TEST_F(DirectSoundBufferTest, AnswersOnlyItsOwnInterfaces)
{
    ComRef<IDirectSoundBuffer> flat = MakeBuffer(0, 64);
    ComRef<IDirectSound3DBuffer> threeD;
    EXPECT_EQ(
        flat->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(threeD.Out())),
        E_NOINTERFACE);
    // A failed query must leave the pointer empty, so that nothing is released that was never
    // handed out.
    EXPECT_FALSE(threeD);
    ComRef<IDirectSoundBuffer> same;
    ASSERT_EQ(flat->QueryInterface(IID_IDirectSoundBuffer, reinterpret_cast<void**>(same.Out())),
              S_OK);
    EXPECT_EQ(same.Get(), flat.Get());
    ComRef<IDirectSound8> notABuffer;
    EXPECT_EQ(flat->QueryInterface(IID_IDirectSound8, reinterpret_cast<void**>(notABuffer.Out())),
              E_NOINTERFACE);
}
