/*
 * Gives the sound tests a common start and end, with helpers that write wave files and read a
 * sound's state straight from its buffer. SetUp directs the output before the device is made;
 * TearDown checks that no OpenAL errors were counted, then resets the globals. Tests that end the
 * device themselves skip that check.
 */
#pragma once
// A game folder with sounds in "Data\Sounds" and a DirectSound device over
// OpenAL Soft's wave-file output. The sound globals and settings are put
// back after each test.

#include "tests/platform/audio/WaveBytes.h"
#include "tests/platform/audio/WaveOutputCapture.h"
#include "tests/support/ComRef.h"
#include "tests/support/TempFolder.h"

#include "Sound/NSound.h"
#include "core/ConfigSettings.h"
#include "core/PLog.h"
#include "platform/audio/DirectSoundBuffer.h"
#include "platform/audio/DirectSoundDevice.h"

#include <gtest/gtest.h>

#include <string>

class SoundFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must come before the device is created, so that it opens on the captured output.
        wave_output::Install();
        ASSERT_EQ(DirectSoundCreate8(nullptr, device.Out(), nullptr), DS_OK);
        GetLog().ClearReports();
    }

    void TearDown() override
    {
        // The device is empty when SetUp failed or the test let it go; TearDown runs in both
        // cases.
        if (device)
        {
            EXPECT_EQ(StandIn()->AlErrorCount(), 0);
        }
        g_SoundMasterVolume = 0.0f;
        g_SoundFrequencyFactor = 1.0f;
        g_BitRate = 8;
        g_SoundVolume = 0.5f;
        g_MusicVolume = 0.5f;
        GetLog().ClearReports();
    }

    // Writes "Data\Sounds\<name>" and returns its path as the engine writes it.
    std::string WriteSound(const std::string& name, const std::string& bytes)
    {
        folder.WriteFile("Data/Sounds/" + name, bytes);
        return "Data\\Sounds\\" + name;
    }

    // Mono at 22050 frames a second, so 2205 frames last a tenth of a second.
    std::string WriteSquareWave(const std::string& name, std::uint16_t bits, std::uint32_t frames,
                                int amplitude)
    {
        return WriteSound(name, wave_bytes::PcmWave(1, 22050, bits, frames, amplitude));
    }

    DirectSoundDevice* StandIn() const { return DirectSoundDevice::From(device.Get()); }

    static DirectSoundBuffer* BufferOf(const CNSound& sound)
    {
        return DirectSoundBuffer::From(sound.GetBuffer());
    }

    static LONG VolumeOf(const CNSound& sound)
    {
        // A real volume is 0 or lower, so 1 shows that nothing was written.
        LONG volume = 1;
        EXPECT_EQ(sound.GetBuffer()->GetVolume(&volume), DS_OK);
        return volume;
    }

    static DWORD FrequencyOf(const CNSound& sound)
    {
        DWORD frequency = 0;
        EXPECT_EQ(sound.GetBuffer()->GetFrequency(&frequency), DS_OK);
        return frequency;
    }

    static bool ReportedFromNSound()
    {
        const auto& reports = GetLog().Reports();
        // Looks at the newest report only, and matches its beginning, since the line number after
        // it varies.
        return !reports.empty() &&
               reports.back().text.rfind("DXError if Sound\\NSound on line ", 0) == 0;
    }

    TempFolder folder;
    ComRef<IDirectSound8> device;
};
