/*
 * Gives the sound tests a fresh device for each test and short helpers to make buffers on it.
 * SetUp chooses the wave-file output and then creates the device; a test asks MakeBuffer or
 * CreateBuffer for a buffer, and TearDown checks the error count if the test has not already
 * released the device.
 */
#pragma once
// A DirectSound device over OpenAL Soft's wave-file output, and buffers of
// PCM formats made on it.

#include "tests/platform/audio/WaveOutputCapture.h"
#include "tests/support/ComRef.h"

#include "platform/audio/DSound.h"
#include "platform/audio/DirectSoundBuffer.h"
#include "platform/audio/DirectSoundDevice.h"

#include <gtest/gtest.h>

class DirectSoundFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must come before the device is created, because OpenAL Soft takes its driver and output
        // file from the configuration this puts in the environment.
        wave_output::Install();
        ASSERT_EQ(DirectSoundCreate8(nullptr, device.Out(), nullptr), DS_OK);
    }

    // Every call the stand-in let through was one OpenAL accepts.
    void TearDown() override
    {
        if (device)
        {
            EXPECT_EQ(StandIn()->AlErrorCount(), 0);
        }
    }

    static WAVEFORMATEX Pcm(WORD channels, DWORD rate, WORD bits)
    {
        WAVEFORMATEX format;
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = channels;
        format.nSamplesPerSec = rate;
        format.wBitsPerSample = bits;
        // Bytes per frame: one channel of 16 bits gives 2, so 22050 Hz needs 44100 bytes per
        // second.
        format.nBlockAlign = static_cast<WORD>(channels * bits / 8);
        format.nAvgBytesPerSec = rate * format.nBlockAlign;
        return format;
    }

    static DSBUFFERDESC Description(DWORD flags, DWORD bytes, WAVEFORMATEX* format)
    {
        DSBUFFERDESC description;
        description.dwSize = sizeof(DSBUFFERDESC);
        description.dwFlags = flags;
        description.dwBufferBytes = bytes;
        description.lpwfxFormat = format;
        return description;
    }

    // A buffer of `bytes` bytes of 16-bit mono at 22050 Hz.
    HRESULT CreateBuffer(DWORD flags, DWORD bytes, IDirectSoundBuffer** buffer)
    {
        WAVEFORMATEX format = Pcm(1, 22050, 16);
        const DSBUFFERDESC description = Description(flags, bytes, &format);
        return device->CreateSoundBuffer(&description, buffer, nullptr);
    }

    ComRef<IDirectSoundBuffer> MakeBuffer(DWORD flags, DWORD bytes)
    {
        ComRef<IDirectSoundBuffer> buffer;
        EXPECT_EQ(CreateBuffer(flags, bytes, buffer.Out()), DS_OK);
        return buffer;
    }

    DirectSoundDevice* StandIn() const { return DirectSoundDevice::From(device.Get()); }

    static bool IsPlaying(IDirectSoundBuffer* buffer)
    {
        // A failed GetStatus counts as not playing, so a wait for the end of the sound cannot hang
        // on it.
        DWORD status = 0;
        return SUCCEEDED(buffer->GetStatus(&status)) && (status & DSBSTATUS_PLAYING) != 0;
    }

    ComRef<IDirectSound8> device;
};
