/*
 * Carries out DirectSound's buffer calls on an OpenAL source that may come and go. Settings are
 * kept in members and the Apply methods push them to the source if there is one; TakeSource pushes
 * them all to a new source, so setters work at any time. Sample data goes from the shared memory
 * into an upload, CurrentUpload picks the plain or the panned one, and TakeLatestUpload swaps it
 * into the source. Where the next Play begins follows from m_started and m_position together, so
 * code that stops, moves or loses the sound must keep both in step.
 */
#include "platform/audio/DirectSoundBuffer.h"

#include "platform/audio/DirectSound3DBuffer.h"
#include "platform/audio/internal/DirectSoundOutput.h"
#include "platform/audio/internal/SoundMemory.h"
#include "platform/win32/DecibelGain.h"

#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace
{

float GainOf(LONG hundredthsOfDecibel)
{
    return static_cast<float>(GainOfHundredthsOfDecibel(hundredthsOfDecibel));
}

DS3DBUFFER DefaultParameters3D()
{
    DS3DBUFFER parameters;
    parameters.dwSize = sizeof(DS3DBUFFER);
    parameters.dwInsideConeAngle = DS3D_DEFAULTCONEANGLE;
    parameters.dwOutsideConeAngle = DS3D_DEFAULTCONEANGLE;
    parameters.vConeOrientation = {0.0f, 0.0f, 1.0f};
    parameters.lConeOutsideVolume = DS3D_DEFAULTCONEOUTSIDEVOLUME;
    parameters.flMinDistance = DS3D_DEFAULTMINDISTANCE;
    parameters.flMaxDistance = DS3D_DEFAULTMAXDISTANCE;
    parameters.dwMode = DS3DMODE_NORMAL;
    return parameters;
}

// DirectSound's axes are left-handed, OpenAL's right-handed.
void SetVector(ALuint source, ALenum parameter, const D3DVECTOR& vector)
{
    // Negating z turns one handedness into the other: (1, 2, 3) becomes (1, 2, -3). Positions,
    // velocities and directions must all pass through here, or they would disagree about front and
    // back.
    alSource3f(source, parameter, vector.x, vector.y, -vector.z);
}

} // namespace

// Members are initialised in the order the class declares them, so m_output has to stay declared
// before m_memory, whose construction uses it. No source is taken yet.
DirectSoundBuffer::DirectSoundBuffer(std::shared_ptr<DirectSoundOutput> output,
                                     const DSBUFFERDESC& description)
    : m_output(std::move(output)),
      m_memory(std::make_shared<SoundMemory>(m_output, *description.lpwfxFormat,
                                             description.dwBufferBytes,
                                             (description.dwFlags & DSBCAPS_CTRL3D) == 0)),
      m_flags(description.dwFlags), m_algorithm(description.guid3DAlgorithm),
      m_frequency(description.lpwfxFormat->nSamplesPerSec), m_parameters3D(DefaultParameters3D())
{
    Register();
}

// The sample memory is shared, so data written through one buffer belongs to both, while source,
// play position and lock are the duplicate's own. The base is built afresh so that the original's
// reference count is not copied. The panned copy is not taken over either; Register makes a new
// one if the pan is off centre.
DirectSoundBuffer::DirectSoundBuffer(const DirectSoundBuffer& original)
    : ComObject<IDirectSoundBuffer>(), m_output(original.m_output), m_memory(original.m_memory),
      m_flags(original.m_flags), m_algorithm(original.m_algorithm), m_volume(original.m_volume),
      m_pan(original.m_pan), m_frequency(original.m_frequency),
      m_parameters3D(original.m_parameters3D), m_lost(original.m_lost)
{
    Register();
}

DirectSoundBuffer::~DirectSoundBuffer()
{
    // The output holds a plain pointer to this buffer, so it must forget the buffer before the
    // rest is torn down.
    m_output->RemoveBuffer(this);
    DeleteSource();
}

void DirectSoundBuffer::Register()
{
    m_attached = CurrentUpload();
    m_output->AddBuffer(this);
}

bool DirectSoundBuffer::TakeSource()
{
    if (m_source != 0)
        return true;
    m_source = m_output->NewSource();
    if (m_source == 0)
        return false;
    // OpenAL sees just a buffer name. Holding the upload in m_attached keeps that name alive for
    // as long as the source uses it.
    m_attached = CurrentUpload();
    alSourcei(m_source, AL_BUFFER, static_cast<ALint>(m_attached->Name()));
    // These three do nothing without a source, so they must come after m_source is set. They bring
    // the new source up to date with settings made while there was none.
    ApplyGain();
    ApplyPitch();
    ApplyPlacement();
    // A source that could not be fully set up is given back, and the caller sees the same result
    // as when none was left.
    if (!m_output->AlCallsFailed())
        return true;
    DeleteSource();
    return false;
}

void DirectSoundBuffer::DeleteSource()
{
    if (m_source == 0)
        return;
    // The source is stopped and detached before it is deleted, because OpenAL refuses to delete a
    // buffer that is still attached to a source. Setting m_source to zero makes a second call
    // harmless.
    m_output->MakeCurrent();
    alSourceStop(m_source);
    alSourcei(m_source, AL_BUFFER, 0);
    alDeleteSources(1, &m_source);
    m_source = 0;
    m_output->NoteAlError();
}

bool DirectSoundBuffer::GiveUpIdleSource()
{
    if (m_source == 0 || SourcePlaying())
        return false;
    // A started sound that is no longer playing has reached its end, so it begins again from 0. If
    // SetCurrentPosition(4000) came after the end, m_started is false and 4000 is kept for the
    // next Play.
    if (m_started)
        m_position = 0;
    m_started = false;
    DeleteSource();
    return true;
}

DirectSoundBuffer* DirectSoundBuffer::From(IDirectSoundBuffer* buffer)
{
    // Gives null for a null pointer and for an IDirectSoundBuffer of another class, which callers
    // use as their check.
    return dynamic_cast<DirectSoundBuffer*>(buffer);
}

const BYTE* DirectSoundBuffer::Bytes() const
{
    return m_memory->Data();
}

DWORD DirectSoundBuffer::Size() const
{
    return m_memory->Size();
}

HRESULT DirectSoundBuffer::QueryInterface(REFIID riid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    if (riid == IID_IUnknown || riid == IID_IDirectSoundBuffer)
    {
        AddRef();
        *object = static_cast<IDirectSoundBuffer*>(this);
        return S_OK;
    }
    // Each request makes a new object, whose first reference goes to the caller. They agree with
    // each other because the parameters are stored in this buffer.
    if (riid == IID_IDirectSound3DBuffer && Has(DSBCAPS_CTRL3D))
    {
        *object = static_cast<IDirectSound3DBuffer*>(new DirectSound3DBuffer(this));
        return S_OK;
    }
    return E_NOINTERFACE;
}

HRESULT DirectSoundBuffer::GetCaps(LPDSBCAPS caps)
{
    if (caps == nullptr || caps->dwSize != sizeof(DSBCAPS))
        return DSERR_INVALIDPARAM;
    caps->dwFlags = m_flags | DSBCAPS_LOCSOFTWARE;
    caps->dwBufferBytes = Size();
    caps->dwUnlockTransferRate = 0;
    caps->dwPlayCpuOverhead = 0;
    return DS_OK;
}

bool DirectSoundBuffer::SourcePlaying() const
{
    // OpenAL has to be asked, since nothing here is told when a sound reaches its end; m_started
    // alone does not mean that it is playing.
    if (m_source == 0)
        return false;
    m_output->MakeCurrent();
    ALint state = AL_STOPPED;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

DWORD DirectSoundBuffer::SourceOffset() const
{
    // OpenAL counts in frames and DirectSound in bytes: frame 1000 of 16-bit stereo is byte 4000.
    // The product is formed in 64 bits so that it cannot overflow, and the clamp keeps the result
    // a valid offset into the buffer. The caller must have a source.
    m_output->MakeCurrent();
    ALint frame = 0;
    alGetSourcei(m_source, AL_SAMPLE_OFFSET, &frame);
    const std::int64_t offset = static_cast<std::int64_t>(frame) * BlockAlign();
    return static_cast<DWORD>(std::clamp<std::int64_t>(offset, 0, Size() - 1));
}

HRESULT DirectSoundBuffer::GetCurrentPosition(LPDWORD playCursor, LPDWORD writeCursor)
{
    if (playCursor == nullptr && writeCursor == nullptr)
        return DSERR_INVALIDPARAM;
    // There are three cases: a playing sound reports its live offset, one that played to its end
    // reports 0, and a stopped or repositioned one reports the saved position. Both cursors get
    // the same value.
    const DWORD position = SourcePlaying() ? SourceOffset() : (m_started ? 0 : m_position);
    if (playCursor != nullptr)
        *playCursor = position;
    if (writeCursor != nullptr)
        *writeCursor = position;
    return DS_OK;
}

HRESULT DirectSoundBuffer::GetFormat(LPWAVEFORMATEX format, DWORD sizeAllocated,
                                     LPDWORD sizeWritten)
{
    if (format == nullptr && sizeWritten == nullptr)
        return DSERR_INVALIDPARAM;
    // A null format with a size pointer is a valid call, by which a program asks how much room it
    // needs.
    if (format != nullptr)
    {
        if (sizeAllocated < sizeof(WAVEFORMATEX))
            return DSERR_INVALIDPARAM;
        *format = m_memory->Format();
    }
    if (sizeWritten != nullptr)
        *sizeWritten = sizeof(WAVEFORMATEX);
    return DS_OK;
}

HRESULT DirectSoundBuffer::GetVolume(LPLONG volume)
{
    if (!Has(DSBCAPS_CTRLVOLUME))
        return DSERR_CONTROLUNAVAIL;
    if (volume == nullptr)
        return DSERR_INVALIDPARAM;
    *volume = m_volume;
    return DS_OK;
}

HRESULT DirectSoundBuffer::GetPan(LPLONG pan)
{
    if (!Has(DSBCAPS_CTRLPAN))
        return DSERR_CONTROLUNAVAIL;
    if (pan == nullptr)
        return DSERR_INVALIDPARAM;
    *pan = m_pan;
    return DS_OK;
}

HRESULT DirectSoundBuffer::GetFrequency(LPDWORD frequency)
{
    if (!Has(DSBCAPS_CTRLFREQUENCY))
        return DSERR_CONTROLUNAVAIL;
    if (frequency == nullptr)
        return DSERR_INVALIDPARAM;
    *frequency = m_frequency;
    return DS_OK;
}

HRESULT DirectSoundBuffer::GetStatus(LPDWORD status)
{
    if (status == nullptr)
        return DSERR_INVALIDPARAM;
    *status = 0;
    if (m_lost)
        *status |= DSBSTATUS_BUFFERLOST;
    if (SourcePlaying())
        *status |= DSBSTATUS_PLAYING | (m_looping ? DSBSTATUS_LOOPING : 0);
    return DS_OK;
}

HRESULT DirectSoundBuffer::Lock(DWORD offset, DWORD bytes, LPVOID* audio1, LPDWORD bytes1,
                                LPVOID* audio2, LPDWORD bytes2, DWORD flags)
{
    if (audio1 == nullptr || bytes1 == nullptr ||
        (flags & ~(DSBLOCK_FROMWRITECURSOR | DSBLOCK_ENTIREBUFFER)) != 0)
        return DSERR_INVALIDPARAM;
    if (m_lost)
        return DSERR_BUFFERLOST;
    if (m_locked)
        return DSERR_INVALIDCALL;
    // This flag replaces the caller's offset, while the next one replaces only the length. An
    // entire lock from a nonzero offset therefore wraps round the end.
    if ((flags & DSBLOCK_FROMWRITECURSOR) != 0)
        GetCurrentPosition(nullptr, &offset);
    if ((flags & DSBLOCK_ENTIREBUFFER) != 0)
        bytes = Size();
    if (offset >= Size() || bytes == 0 || bytes > Size())
        return DSERR_INVALIDPARAM;
    // A range that passes the end continues at the start. With 1000 bytes, offset 800 and a length
    // of 300, the first part is 200 bytes and the second 100. A caller that passes no second
    // pointer gets the first 200 only.
    const DWORD first = std::min(bytes, Size() - offset);
    const DWORD second = audio2 != nullptr ? bytes - first : 0;
    m_locked = true;
    m_lockedOffset = offset;
    m_lockedStart = m_memory->Data() + offset;
    m_lockedBytes1 = first;
    m_lockedBytes2 = second;
    *audio1 = m_lockedStart;
    *bytes1 = first;
    if (audio2 != nullptr)
        *audio2 = second != 0 ? m_memory->Data() : nullptr;
    if (bytes2 != nullptr)
        *bytes2 = second;
    return DS_OK;
}

HRESULT DirectSoundBuffer::Unlock(LPVOID audio1, DWORD bytes1, LPVOID audio2, DWORD bytes2)
{
    if (!m_locked)
        return DSERR_INVALIDCALL;
    // The pointers must be those Lock gave out, but the byte counts may be smaller. Leaving out
    // the second part is accepted if its count is 0. On a mismatch the lock stays, so the caller
    // can try again with the right values.
    const bool firstMatches = audio1 == m_lockedStart && bytes1 <= m_lockedBytes1;
    const bool secondMatches =
        audio2 == nullptr
            ? bytes2 == 0
            : m_lockedBytes2 != 0 && audio2 == m_memory->Data() && bytes2 <= m_lockedBytes2;
    if (!firstMatches || !secondMatches)
        return DSERR_INVALIDPARAM;
    // The lock ends even if the upload then fails. The byte counts are not passed on; Upload works
    // from the memory as a whole.
    m_locked = false;
    if (!m_memory->Upload())
        return DSERR_OUTOFMEMORY;
    TakeLatestUpload();
    return m_output->AlCallsFailed() ? DSERR_GENERIC : DS_OK;
}

void DirectSoundBuffer::SetSourceOffset(DWORD offset) const
{
    // The division rounds down to a whole frame: byte 4003 with 4-byte frames gives frame 1000.
    // The context is not made current here; callers have done that by asking SourcePlaying first.
    alSourcei(m_source, AL_SAMPLE_OFFSET, static_cast<ALint>(offset / BlockAlign()));
}

DWORD DirectSoundBuffer::BlockAlign() const
{
    return m_memory->Format().nBlockAlign;
}

std::shared_ptr<AlBufferName> DirectSoundBuffer::CurrentUpload()
{
    if (m_pan == DSBPAN_CENTER || Has(DSBCAPS_CTRL3D))
        return m_memory->Uploaded();
    // The panned copy is reused while both the pan and the upload it came from are unchanged. The
    // weak pointer lets an outdated upload be freed, and once it has gone it no longer matches the
    // current one.
    if (m_panned == nullptr || m_pannedFrom.lock() != m_memory->Uploaded() || m_pannedAt != m_pan)
    {
        // Pan is in hundredths of a decibel, and 2000 of them are a factor of ten in amplitude. A
        // pan of 2000 gives 0.1 on the left and 1.0 on the right; -2000 gives the reverse.
        const double far = std::pow(10.0, -std::abs(m_pan) / 2000.0);
        const auto left = static_cast<float>(m_pan > 0 ? far : 1.0);
        const auto right = static_cast<float>(m_pan < 0 ? far : 1.0);
        std::shared_ptr<AlBufferName> panned = m_memory->UploadPanned(left, right);
        // If the copy cannot be made, the sound goes on with the earlier pan or with none. The
        // cache fields are left alone, so the next call tries again.
        if (panned == nullptr)
            return m_panned != nullptr ? m_panned : m_memory->Uploaded();
        m_panned = std::move(panned);
        m_pannedFrom = m_memory->Uploaded();
        m_pannedAt = m_pan;
    }
    return m_panned;
}

void DirectSoundBuffer::TakeLatestUpload()
{
    std::shared_ptr<AlBufferName> latest = CurrentUpload();
    if (m_attached == latest)
        return;
    // With no source there is nothing to swap, so the upload is just remembered.
    if (m_source == 0)
    {
        m_attached = std::move(latest);
        return;
    }
    // OpenAL does not let a playing source change its buffer, so it has to stop first. The offset
    // is read before that, because stopping loses it.
    const bool playing = SourcePlaying();
    const DWORD offset = playing ? SourceOffset() : 0;
    alSourceStop(m_source);
    // The upload the source let go may be deleted only once it is detached.
    const std::shared_ptr<AlBufferName> previous = std::exchange(m_attached, std::move(latest));
    alSourcei(m_source, AL_BUFFER, static_cast<ALint>(m_attached->Name()));
    if (playing)
    {
        SetSourceOffset(offset);
        alSourcePlay(m_source);
    }
    m_output->NoteAlError();
}

HRESULT DirectSoundBuffer::Play(DWORD reserved, DWORD priority, DWORD flags)
{
    if (reserved != 0 || priority != 0 || (flags & ~DSBPLAY_LOOPING) != 0)
        return DSERR_INVALIDPARAM;
    if (m_lost)
        return DSERR_BUFFERLOST;
    if (!TakeSource())
        return DSERR_ALLOCATED;
    // Looping is set before the playing test, so Play on a sound that is already playing changes
    // its looping and leaves its position alone.
    m_looping = (flags & DSBPLAY_LOOPING) != 0;
    alSourcei(m_source, AL_LOOPING, m_looping ? AL_TRUE : AL_FALSE);
    if (SourcePlaying())
        return m_output->AlCallsFailed() ? DSERR_GENERIC : DS_OK;
    // Started but not playing means that the sound reached its end, so it restarts from 0.
    // Otherwise m_position holds what Stop or SetCurrentPosition left.
    if (m_started)
        m_position = 0;
    // A source kept from an earlier Play may still hold old data, for instance when a duplicate
    // has since unlocked the shared memory.
    TakeLatestUpload();
    SetSourceOffset(m_position);
    alSourcePlay(m_source);
    if (m_output->AlCallsFailed())
        return DSERR_GENERIC;
    m_started = true;
    return DS_OK;
}

HRESULT DirectSoundBuffer::SetCurrentPosition(DWORD newPosition)
{
    if (newPosition >= Size())
        return DSERR_INVALIDPARAM;
    // While the sound plays, the source holds the position and m_position is left alone; Stop
    // reads it back from the source.
    if (SourcePlaying())
    {
        SetSourceOffset(newPosition);
        return m_output->AlCallsFailed() ? DSERR_GENERIC : DS_OK;
    }
    m_position = newPosition;
    // Without this, Play would take the sound for one that had reached its end and reset the new
    // position to 0.
    m_started = false;
    return DS_OK;
}

HRESULT DirectSoundBuffer::Stop()
{
    // The offset must be read before DeleteSource, as it is lost with the source. A sound that had
    // already ended goes back to 0.
    if (SourcePlaying())
        m_position = SourceOffset();
    else if (m_started)
        m_position = 0;
    m_started = false;
    DeleteSource();
    return DS_OK;
}

HRESULT DirectSoundBuffer::SetVolume(LONG volume)
{
    if (!Has(DSBCAPS_CTRLVOLUME))
        return DSERR_CONTROLUNAVAIL;
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX)
        return DSERR_INVALIDPARAM;
    m_volume = volume;
    ApplyGain();
    return DS_OK;
}

HRESULT DirectSoundBuffer::SetPan(LONG pan)
{
    if (!Has(DSBCAPS_CTRLPAN))
        return DSERR_CONTROLUNAVAIL;
    if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT)
        return DSERR_INVALIDPARAM;
    m_pan = pan;
    // The pan is worked into the samples and is not a source setting, so a change needs a new
    // upload in place of the old one.
    TakeLatestUpload();
    return m_output->AlCallsFailed() ? DSERR_GENERIC : DS_OK;
}

HRESULT DirectSoundBuffer::SetFrequency(DWORD frequency)
{
    if (!Has(DSBCAPS_CTRLFREQUENCY))
        return DSERR_CONTROLUNAVAIL;
    // The original rate is filled in before the range check, because DSBFREQUENCY_ORIGINAL is 0
    // and would fail it.
    if (frequency == DSBFREQUENCY_ORIGINAL)
        frequency = m_memory->Format().nSamplesPerSec;
    if (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX)
        return DSERR_INVALIDPARAM;
    m_frequency = frequency;
    ApplyPitch();
    return DS_OK;
}

HRESULT DirectSoundBuffer::Restore()
{
    if (!m_lost)
        return DS_OK;
    // A failure leaves the buffer lost, so Play and Lock go on refusing. Success clears the mark
    // but does not bring the samples back: the memory stays silent until the program writes it
    // again.
    const HRESULT status = m_output->NextRestoreStatus();
    if (FAILED(status))
        return status;
    m_lost = false;
    return DS_OK;
}

void DirectSoundBuffer::Lose()
{
    // The source goes first, so TakeLatestUpload at the end only has to remember the silent
    // upload. Duplicates share the memory and so lose their sound too.
    DeleteSource();
    m_started = false;
    m_position = 0;
    m_lost = true;
    m_memory->FillWithSilence();
    m_memory->Upload();
    TakeLatestUpload();
}

void DirectSoundBuffer::SetParameters3D(const DS3DBUFFER& parameters)
{
    m_parameters3D = parameters;
    // Fixes the size whatever the caller passed, since GetAllParameters copies the stored
    // structure out whole.
    m_parameters3D.dwSize = sizeof(DS3DBUFFER);
    ApplyPlacement();
}

void DirectSoundBuffer::ApplyGain() const
{
    if (m_source == 0)
        return;
    m_output->MakeCurrent();
    alSourcef(m_source, AL_GAIN, GainOf(m_volume));
}

void DirectSoundBuffer::ApplyPitch() const
{
    if (m_source == 0)
        return;
    m_output->MakeCurrent();
    const double original = m_memory->Format().nSamplesPerSec;
    // OpenAL wants a ratio: 44100 for a sound recorded at 22050 gives a pitch of 2.0. The original
    // rate is held as a double so that the division keeps its fraction.
    alSourcef(m_source, AL_PITCH, static_cast<float>(m_frequency / original));
}

void DirectSoundBuffer::ApplyPlacement() const
{
    if (m_source == 0)
        return;
    m_output->MakeCurrent();
    if (!Has(DSBCAPS_CTRL3D))
    {
        // The stereo upload carries the pan; each channel goes to its side.
        alSourcei(m_source, AL_SOURCE_RELATIVE, AL_TRUE);
        // With no rolloff and a position at the listener, neither distance nor direction changes
        // the level.
        alSourcef(m_source, AL_ROLLOFF_FACTOR, 0.0f);
        alSource3f(m_source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        if (m_output->HasDirectChannels())
            alSourcei(m_source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
        return;
    }
    const DS3DBUFFER& p = m_parameters3D;
    const bool disabled = p.dwMode == DS3DMODE_DISABLE;
    // Only the normal mode uses world coordinates. The disabled mode counts as relative to the
    // listener, with zero position and velocity, which puts the sound at the listener without
    // touching the stored values.
    alSourcei(m_source, AL_SOURCE_RELATIVE, p.dwMode == DS3DMODE_NORMAL ? AL_FALSE : AL_TRUE);
    SetVector(m_source, AL_POSITION, disabled ? D3DVECTOR{} : p.vPosition);
    SetVector(m_source, AL_VELOCITY, disabled ? D3DVECTOR{} : p.vVelocity);
    SetVector(m_source, AL_DIRECTION, p.vConeOrientation);
    alSourcef(m_source, AL_CONE_INNER_ANGLE, static_cast<float>(p.dwInsideConeAngle));
    alSourcef(m_source, AL_CONE_OUTER_ANGLE, static_cast<float>(p.dwOutsideConeAngle));
    alSourcef(m_source, AL_CONE_OUTER_GAIN, GainOf(p.lConeOutsideVolume));
    alSourcef(m_source, AL_ROLLOFF_FACTOR, 1.0f);
    // The minimum distance is where DirectSound starts to attenuate, which is the role of OpenAL's
    // reference distance.
    alSourcef(m_source, AL_REFERENCE_DISTANCE, p.flMinDistance);
    alSourcef(m_source, AL_MAX_DISTANCE, p.flMaxDistance);
}
