#pragma once
// A script runner with the sound library and manager (g_SoundLibrary,
// g_SoundManager) over OpenAL Soft's wave-file output, and sounds of the game
// folder's "Data\Sounds" bound by name. The globals and settings are put back
// after each test.

#include "tests/sound/SoundFixture.h"
#include "tests/support/ScriptRunner.h"

#include "Sound/PSoundLibrary.h"
#include "Sound/PSoundManager.h"
#include "core/ConfigSettings.h"
#include "core/Globals.h"
#include "core/PObject.h"

#include <cstdint>
#include <memory>
#include <string>

class SoundScriptFixture : public SoundFixture
{
protected:
    // A square wave of 20 seconds: still playing whenever a test looks, even
    // on a loaded machine.
    static constexpr std::uint32_t kLongFrames = 22050 * 20;

    void SetUp() override
    {
        SoundFixture::SetUp();
        library = std::make_unique<CPSoundLibrary>(device.Get());
        manager = std::make_unique<CPSoundManager>(library.get());
        g_SoundLibrary = library.get();
        g_SoundManager = manager.get();
    }

    void TearDown() override
    {
        EndSounds();
        g_Music = nullptr;
        SoundFixture::TearDown();
        ResetConfigSettings();
    }

    // Ends the manager and the library with every sound they loaded.
    void EndSounds()
    {
        g_SoundManager = nullptr;
        g_SoundLibrary = nullptr;
        manager.reset();
        library.reset();
        DeleteQueuedObjects();
    }

    // Loads "Data\Sounds\<name>.wav", a 16-bit square wave, and binds it to
    // `name`; the manager holds it.
    CNSound& Bind(const std::string& name, int is3D, std::uint32_t frames = kLongFrames,
                  int amplitude = 1000)
    {
        WriteSquareWave(name + ".wav", 16, frames, amplitude);
        const CPRefPtrT<CNSound> sound = manager->LoadSound(name + ".wav", is3D, true);
        EXPECT_TRUE(sound) << name;
        manager->BindSound(name, sound.Get());
        return *sound;
    }

    void Run(const std::string& code) { ASSERT_TRUE(runner.Run(code)) << runner.Error(); }

    std::unique_ptr<CPSoundLibrary> library;
    std::unique_ptr<CPSoundManager> manager;
    ScriptRunner runner;
};
