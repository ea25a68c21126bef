#pragma once
// The DirectSound device over an OpenAL Soft output. Beyond the interface it
// lets tests read the cooperative level and the HRTF hint, lose every buffer
// as another program taking the device would, and make Restore fail.

#include "platform/audio/DSound.h"
#include "platform/ole/ComObject.h"

#include <cstddef>
#include <memory>

class DirectSoundOutput;

class DirectSoundDevice final : public ComObject<IDirectSound8>
{
public:
    explicit DirectSoundDevice(std::shared_ptr<DirectSoundOutput> output);

    HRESULT QueryInterface(REFIID riid, void** object) override;
    HRESULT CreateSoundBuffer(LPCDSBUFFERDESC description, LPDIRECTSOUNDBUFFER* buffer,
                              LPUNKNOWN outer) override;
    HRESULT DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original,
                                 LPDIRECTSOUNDBUFFER* duplicate) override;
    HRESULT SetCooperativeLevel(HWND window, DWORD level) override;

    static DirectSoundDevice* From(IDirectSound8* device);
    DWORD CooperativeLevel() const { return m_cooperativeLevel; }
    bool HrtfRequested() const;
    // Buffers made on this device (duplicates too) that are not yet released.
    std::size_t BufferCount() const;
    // Every buffer made on the device becomes lost.
    void LoseBuffers();
    // The next `count` Restore calls on a lost buffer fail with `status`.
    void FailRestores(int count, HRESULT status);
    // Errors OpenAL reported for calls the stand-in made; 0 unless it is faulty.
    int AlErrorCount() const;

private:
    ~DirectSoundDevice() override = default;

    std::shared_ptr<DirectSoundOutput> m_output;
    DWORD m_cooperativeLevel = 0;
};
