#pragma once
// A static secondary DirectSound buffer playing through an OpenAL source that
// it takes when it plays and gives back when it stops (or, once it has played
// to its end, when another buffer needs one): OpenAL has a few hundred
// sources, a game many more sounds. Play fails with DSERR_ALLOCATED when none
// is left. Its memory is real: Lock hands out pointers into it and Unlock
// copies it to OpenAL. Stop keeps the play position; a buffer that played to its end
// starts again from 0. A buffer made with DSBCAPS_CTRL3D answers
// IID_IDirectSound3DBuffer and is placed by OpenAL's own panning: within the
// minimum distance, a sound to one side is at full level on that side and
// silent on the other, one straight ahead is alike on both sides but (with
// OpenAL Soft 1.19 on stereo output) 4.5 dB below full level on each. The
// others play at the listener, each channel at full level on its own side,
// and a pan attenuates the far side by its hundredths of a decibel, as
// DirectSound plays them.

#include "platform/audio/DSound.h"
#include "platform/ole/ComObject.h"

#include <memory>

class DirectSoundOutput;
class SoundMemory;
class AlBufferName;

class DirectSoundBuffer final : public ComObject<IDirectSoundBuffer>
{
public:
    // Throws std::bad_alloc when the memory cannot be had. The description
    // has been checked by the device.
    DirectSoundBuffer(std::shared_ptr<DirectSoundOutput> output, const DSBUFFERDESC& description);
    // A duplicate: shares the original's memory, starts with its settings.
    explicit DirectSoundBuffer(const DirectSoundBuffer& original);

    HRESULT QueryInterface(REFIID riid, void** object) override;
    HRESULT GetCaps(LPDSBCAPS caps) override;
    HRESULT GetCurrentPosition(LPDWORD playCursor, LPDWORD writeCursor) override;
    HRESULT GetFormat(LPWAVEFORMATEX format, DWORD sizeAllocated, LPDWORD sizeWritten) override;
    HRESULT GetVolume(LPLONG volume) override;
    HRESULT GetPan(LPLONG pan) override;
    HRESULT GetFrequency(LPDWORD frequency) override;
    HRESULT GetStatus(LPDWORD status) override;
    HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* audio1, LPDWORD bytes1, LPVOID* audio2,
                 LPDWORD bytes2, DWORD flags) override;
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
    HRESULT SetCurrentPosition(DWORD newPosition) override;
    HRESULT SetVolume(LONG volume) override;
    HRESULT SetPan(LONG pan) override;
    HRESULT SetFrequency(DWORD frequency) override;
    HRESULT Stop() override;
    HRESULT Unlock(LPVOID audio1, DWORD bytes1, LPVOID audio2, DWORD bytes2) override;
    HRESULT Restore() override;

    // The 3D parameters (dwSize set), kept whether or not the buffer is 3D.
    const DS3DBUFFER& Parameters3D() const { return m_parameters3D; }
    void SetParameters3D(const DS3DBUFFER& parameters);

    // The device lost the buffer: it stops and its memory becomes silence.
    void Lose();
    // Gives back the source of a buffer that is not playing; false when it
    // has none or is playing.
    bool GiveUpIdleSource();

    // What tests read.
    static DirectSoundBuffer* From(IDirectSoundBuffer* buffer);
    DWORD Flags() const { return m_flags; }
    const GUID& Algorithm() const { return m_algorithm; }
    bool IsLost() const { return m_lost; }
    bool IsLocked() const { return m_locked; }
    const BYTE* Bytes() const;
    DWORD Size() const;

private:
    ~DirectSoundBuffer() override;

    void Register();
    // The buffer's source with its settings, taken when it has none; false
    // when OpenAL has none to give.
    bool TakeSource();
    void DeleteSource();
    bool SourcePlaying() const;
    DWORD SourceOffset() const;
    // The upload the source should play: the memory's latest, or a copy of
    // it with the pan applied.
    std::shared_ptr<AlBufferName> CurrentUpload();
    // Hands the source the latest upload, keeping what it plays.
    void TakeLatestUpload();
    void SetSourceOffset(DWORD offset) const;
    DWORD BlockAlign() const;
    void ApplyGain() const;
    void ApplyPitch() const;
    void ApplyPlacement() const;
    bool Has(DWORD control) const { return (m_flags & control) != 0; }

    std::shared_ptr<DirectSoundOutput> m_output;
    std::shared_ptr<SoundMemory> m_memory;
    std::shared_ptr<AlBufferName> m_attached;
    // The panned copy, the upload it was made from and the pan it applies.
    std::shared_ptr<AlBufferName> m_panned;
    std::weak_ptr<AlBufferName> m_pannedFrom;
    LONG m_pannedAt = DSBPAN_CENTER;
    unsigned int m_source = 0;
    DWORD m_flags;
    GUID m_algorithm;
    LONG m_volume = DSBVOLUME_MAX;
    LONG m_pan = DSBPAN_CENTER;
    DWORD m_frequency;
    DS3DBUFFER m_parameters3D;
    bool m_lost = false;
    bool m_looping = false;
    // Play was called and neither Stop nor a position change came since, so a
    // source no longer playing has played to its end.
    bool m_started = false;
    DWORD m_position = 0;
    bool m_locked = false;
    BYTE* m_lockedStart = nullptr;
    DWORD m_lockedOffset = 0;
    DWORD m_lockedBytes1 = 0;
    DWORD m_lockedBytes2 = 0;
};
