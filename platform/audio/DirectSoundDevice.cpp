/*
 * Opens the audio output and creates the sound buffers that play through it. DirectSoundCreate8
 * opens the output and gives it to a device; the device passes it on to its buffers, and since
 * ownership is shared, the output lives on while a buffer still uses it. Descriptions are checked
 * here before a buffer is constructed, and the buffer code relies on that for its format and size.
 * Losing buffers, failing restores and counting errors act on the output, not on a single buffer.
 */
#include "platform/audio/DirectSoundDevice.h"

#include "platform/audio/DirectSoundBuffer.h"
#include "platform/audio/internal/DirectSoundOutput.h"
#include "platform/audio/internal/SoundMemory.h"

#include <new>

namespace
{

bool IsKnownAlgorithm(const GUID& algorithm)
{
    return algorithm == DS3DALG_DEFAULT || algorithm == DS3DALG_NO_VIRTUALIZATION ||
           algorithm == DS3DALG_HRTF_FULL || algorithm == DS3DALG_HRTF_LIGHT;
}

// The derived fields must agree with the basic ones: 16-bit stereo at 44100 needs a block of 4
// bytes and 176400 bytes per second. Offsets are converted to frames with nBlockAlign, so a wrong
// value there would misplace the play position.
bool IsPlayableFormat(const WAVEFORMATEX& format)
{
    return AlFormatOf(format) != 0 &&
           format.nBlockAlign == format.nChannels * format.wBitsPerSample / 8 &&
           format.nSamplesPerSec >= DSBFREQUENCY_MIN && format.nSamplesPerSec <= DSBFREQUENCY_MAX &&
           format.nAvgBytesPerSec == format.nSamplesPerSec * format.nBlockAlign;
}

HRESULT CheckDescription(const DSBUFFERDESC& description)
{
    const DWORD flags = description.dwFlags;
    const bool is3D = (flags & DSBCAPS_CTRL3D) != 0;
    if (description.dwSize != sizeof(DSBUFFERDESC))
        return DSERR_INVALIDPARAM;
    // This comes before the format check because a primary buffer is described without a format.
    // The caller learns that the kind is unsupported, not that a parameter is wrong.
    if ((flags & DSBCAPS_PRIMARYBUFFER) != 0)
        return DSERR_UNSUPPORTED;
    if (description.lpwfxFormat == nullptr || description.dwBufferBytes < DSBSIZE_MIN ||
        description.dwBufferBytes > DSBSIZE_MAX)
        return DSERR_INVALIDPARAM;
    if ((flags & DSBCAPS_LOCHARDWARE) != 0 && (flags & DSBCAPS_LOCSOFTWARE) != 0)
        return DSERR_INVALIDPARAM;
    // CurrentUpload ignores the pan of a 3D buffer, so asking for both controls is refused at the
    // start.
    if (is3D && (flags & DSBCAPS_CTRLPAN) != 0)
        return DSERR_INVALIDPARAM;
    // A choice of 3D algorithm has no meaning without 3D control, so other buffers must name the
    // default one.
    if (!IsKnownAlgorithm(description.guid3DAlgorithm) ||
        (!is3D && description.guid3DAlgorithm != DS3DALG_DEFAULT))
        return DSERR_INVALIDPARAM;
    if (!IsPlayableFormat(*description.lpwfxFormat))
        return DSERR_BADFORMAT;
    // OpenAL positions mono sounds only; a stereo one would play without regard to its place. As
    // the format is checked first, an unplayable 3D format gives DSERR_BADFORMAT.
    if (is3D && description.lpwfxFormat->nChannels != 1)
        return DSERR_INVALIDPARAM;
    return DS_OK;
}

bool IsHeadRelated(const GUID& algorithm)
{
    return algorithm == DS3DALG_HRTF_FULL || algorithm == DS3DALG_HRTF_LIGHT;
}

} // namespace

DirectSoundDevice::DirectSoundDevice(std::shared_ptr<DirectSoundOutput> output)
    : m_output(std::move(output))
{
}

DirectSoundDevice* DirectSoundDevice::From(IDirectSound8* device)
{
    return dynamic_cast<DirectSoundDevice*>(device);
}

HRESULT DirectSoundDevice::QueryInterface(REFIID riid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    if (riid != IID_IUnknown && riid != IID_IDirectSound8)
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    *object = static_cast<IDirectSound8*>(this);
    return S_OK;
}

HRESULT DirectSoundDevice::CreateSoundBuffer(LPCDSBUFFERDESC description,
                                             LPDIRECTSOUNDBUFFER* buffer, LPUNKNOWN outer)
{
    if (buffer == nullptr)
        return DSERR_INVALIDPARAM;
    *buffer = nullptr;
    if (outer != nullptr)
        return DSERR_NOAGGREGATION;
    if (description == nullptr)
        return DSERR_INVALIDPARAM;
    if (const HRESULT checked = CheckDescription(*description); FAILED(checked))
        return checked;
    // The constructor throws when memory runs out, and a COM caller expects a result code, not an
    // exception. The output pointer is still null then.
    try
    {
        *buffer = new DirectSoundBuffer(m_output, *description);
    }
    catch (const std::bad_alloc&)
    {
        return DSERR_OUTOFMEMORY;
    }
    // Asked for only once the buffer exists, so a failed creation does not change the output. The
    // request goes to the shared output, not to this buffer alone.
    if (IsHeadRelated(description->guid3DAlgorithm))
        m_output->RequestHrtf();
    return DS_OK;
}

HRESULT DirectSoundDevice::DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original,
                                                LPDIRECTSOUNDBUFFER* duplicate)
{
    if (duplicate == nullptr)
        return DSERR_INVALIDPARAM;
    *duplicate = nullptr;
    // A null original, or one of another class, comes back as null here and is refused.
    const DirectSoundBuffer* source = DirectSoundBuffer::From(original);
    if (source == nullptr)
        return DSERR_INVALIDPARAM;
    *duplicate = new DirectSoundBuffer(*source);
    return DS_OK;
}

HRESULT DirectSoundDevice::SetCooperativeLevel(HWND, DWORD level)
{
    // The level is checked and remembered; the window is not used.
    if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY)
        return DSERR_INVALIDPARAM;
    m_cooperativeLevel = level;
    return DS_OK;
}

bool DirectSoundDevice::HrtfRequested() const
{
    return m_output->HrtfRequested();
}

std::size_t DirectSoundDevice::BufferCount() const
{
    return m_output->Buffers().size();
}

void DirectSoundDevice::LoseBuffers()
{
    // Lose neither adds nor removes buffers, so the list keeps its shape during the loop. Keep it
    // so if Lose is changed.
    for (DirectSoundBuffer* buffer : m_output->Buffers())
        buffer->Lose();
}

void DirectSoundDevice::FailRestores(int count, HRESULT status)
{
    // Buffers meet these failures when Restore asks the output for its next status.
    m_output->FailRestores(count, status);
}

int DirectSoundDevice::AlErrorCount() const
{
    // Collects an error still pending in OpenAL before the count is read, so the latest calls are
    // included.
    m_output->NoteAlError();
    return m_output->AlErrorCount();
}

HRESULT DirectSoundCreate8(LPCGUID device, LPDIRECTSOUND8* directSound, LPUNKNOWN outer)
{
    if (directSound == nullptr)
        return DSERR_INVALIDPARAM;
    *directSound = nullptr;
    if (outer != nullptr)
        return DSERR_NOAGGREGATION;
    // Only the default device is offered, named by a null pointer or a zeroed GUID.
    if (device != nullptr && *device != GUID{})
        return DSERR_NODRIVER;
    // A null result means that no output could be opened, which the program sees as a missing
    // driver. In that case its pointer stays null.
    std::shared_ptr<DirectSoundOutput> output = DirectSoundOutput::Open();
    if (output == nullptr)
        return DSERR_NODRIVER;
    *directSound = new DirectSoundDevice(std::move(output));
    return DS_OK;
}
