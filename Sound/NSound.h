#pragma once
// One sound effect: a static DirectSound buffer filled from a WAVE file, in
// two dimensions (volume and frequency) or three (placed in the world through
// its 3D buffer). Every sound whose buffer was made is listed in
// g_SoundList() until it ends; the master volume reaches the sounds through
// that list. A failed DirectSound call is reported as "Sound\NSound".

#include "Sound/PWaveFile.h"
#include "core/PObject.h"
#include "platform/audio/DSound.h"

#include <list>
#include <memory>
#include <string>

class CNSound : public CPObject
{
public:
    static constexpr DWORD kFlags2D = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLFREQUENCY;
    static constexpr DWORD kFlags3D = kFlags2D | DSBCAPS_CTRL3D;
    // How often RestoreBuffer calls Restore before it gives up.
    static constexpr int kMaxRestoreAttempts = 50;

    // Opens the WAVE file, makes the buffer on `device` and fills it; a sound
    // whose buffer cannot be made stays without one and unlisted.
    CNSound(IDirectSound8* device, const std::string& path, int is3D);
    ~CNSound() override;
    CNSound(const CNSound&) = delete;
    CNSound& operator=(const CNSound&) = delete;

    // The root's count, plus a true count of the references held: the root's
    // Release clears its count, so it cannot tell the sound library whether
    // anyone still holds a sound it loaded.
    void AddRef() override;
    void Release() override;
    // References taken and not yet let go.
    int GetHolderCount() const { return m_holders; }

    unsigned int GetInstanceSize() const override { return sizeof(CNSound); }
    // "CNSound_" followed by the path.
    std::string GetTypeName() const override;

    // Restores a lost buffer (refilled and rewound), sets the frequency and
    // plays; flags 1 loops. The buffer's status code (a failure reported, as
    // when the output has no voice left), or 0 without a buffer or when the
    // frequency cannot be set.
    HRESULT Play(DWORD priority, DWORD flags);
    void Stop();
    void Rewind();
    bool IsPlaying() const;
    // Sets the buffer's volume from a level by the volume curve.
    void SetVolume(float level);
    // SetVolume with the master volume.
    void ApplyMasterVolume();
    // The buffer frequency becomes the base frequency times `factor`.
    void SetFrequencyScale(float factor);

    // Reads the 3D parameters from the 3D buffer, gives them the position and
    // velocity (or distances) and writes them back at once. Nothing for a 2D
    // sound.
    void SetPlacement(const D3DVECTOR& position, const D3DVECTOR& velocity);
    void SetDistances(float minimum, float maximum);

    // Fills the buffer from the start of the WAVE data, the rest with silence.
    void FillBuffer();
    // 1 when the buffer was not lost, 0 after restoring it (or without a
    // buffer, or when Restore kept failing); `restored` tells which.
    int RestoreBuffer(bool* restored);

    bool IsListed() const { return m_listed; }
    bool Is3D() const { return m_is3D != 0; }
    DWORD GetBaseFrequency() const { return m_baseFrequency; }
    DWORD GetBufferBytes() const { return m_bufferBytes; }
    const std::string& GetPath() const { return m_path; }
    IDirectSoundBuffer* GetBuffer() const { return m_buffer; }
    IDirectSound3DBuffer* Get3DBuffer() const { return m_buffer3D; }
    const DS3DBUFFER& Get3DParameters() const { return m_parameters3D; }

private:
    bool CreateBuffer(IDirectSound8* device);
    void Set3DParameters();
    bool Report(int line, HRESULT hr) const;

    IDirectSoundBuffer* m_buffer = nullptr;
    DWORD m_bufferBytes = 0;
    std::unique_ptr<CPWaveFile> m_wave;
    int m_is3D;
    DWORD m_baseFrequency = 0;
    std::string m_path;
    bool m_listed = false;
    IDirectSound3DBuffer* m_buffer3D = nullptr;
    DS3DBUFFER m_parameters3D;
    std::list<CNSound*>::iterator m_listPosition;
    int m_holders = 0;
};

// Every sound with a buffer, in creation order. Built on first use and never
// destroyed, so sounds that end at exit still find it.
std::list<CNSound*>& g_SoundList();

// The master volume level (0 until the first SetMasterSoundVolume) and the
// factor every Play applies to the base frequency (1).
extern float g_SoundMasterVolume;
extern float g_SoundFrequencyFactor;

// Stores the master volume and applies it to every listed sound.
void SetMasterSoundVolume(float level);
