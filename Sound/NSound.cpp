/*
 * A sound's WAVE file is opened, copied into a DirectSound buffer and kept open so that FillBuffer
 * can read it again when the buffer's memory is lost. Play ties this together: it restores and
 * refills if needed, sets the frequency, then starts the buffer. Sounds with a buffer enter the
 * shared list, through which SetMasterSoundVolume reaches them. Methods that need the buffer or
 * its 3D interface do nothing without it.
 */
#include "Sound/NSound.h"

#include "Sound/SoundVolume.h"
#include "core/ConfigSettings.h"
#include "core/PLog.h"

#include <chrono>
#include <cstring>
#include <limits>
#include <thread>

namespace
{

constexpr const char* kSourceName = "Sound\\NSound";
constexpr auto kRestorePause = std::chrono::milliseconds(10);

// base x factor truncated toward zero; a product that is no frequency (NaN,
// negative, beyond 32 bits) gives the largest value, which DirectSound refuses.
DWORD ScaledFrequency(DWORD base, float factor)
{
    const double frequency = static_cast<double>(base) * static_cast<double>(factor);
    // Written as a negated >= so that NaN, which fails every comparison, is caught too. 22050 with
    // factor 1.5 passes and gives 33075.
    if (!(frequency >= 0.0) || frequency > std::numeric_limits<DWORD>::max())
        return std::numeric_limits<DWORD>::max();
    return static_cast<DWORD>(frequency);
}

} // namespace

float g_SoundMasterVolume = 0.0f;
float g_SoundFrequencyFactor = 1.0f;

std::list<CNSound*>& g_SoundList()
{
    static std::list<CNSound*>* const sounds = new std::list<CNSound*>;
    return *sounds;
}

void SetMasterSoundVolume(float level)
{
    // Stored first, because ApplyMasterVolume reads the global.
    g_SoundMasterVolume = level;
    for (CNSound* sound : g_SoundList())
        sound->ApplyMasterVolume();
}

CNSound::CNSound(IDirectSound8* device, const std::string& path, int is3D)
    : m_wave(std::make_unique<CPWaveFile>()), m_is3D(is3D), m_path(path)
{
    // The order matters: the file's size and format are needed to describe the buffer, and the
    // buffer must exist before it is filled.
    m_wave->Open(m_path.c_str(), nullptr, CPWaveFile::kModeRead);
    m_bufferBytes = m_wave->GetSize();
    if (!CreateBuffer(device))
        return;
    FillBuffer();
    m_buffer->SetCurrentPosition(0);
    // A buffer made without DSBCAPS_CTRL3D offers no 3D interface, so m_buffer3D stays null and
    // the 3D setters return early.
    m_buffer->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&m_buffer3D));
    if (m_is3D == 1)
        Set3DParameters();
    // The iterator is kept so that the destructor can erase this entry without a search; std::list
    // keeps it valid while other sounds come and go.
    m_listPosition = g_SoundList().insert(g_SoundList().end(), this);
    m_listed = true;
    // A sound made after SetMasterSoundVolume would otherwise miss the current level.
    ApplyMasterVolume();
}

CNSound::~CNSound()
{
    if (m_buffer3D != nullptr)
        m_buffer3D->Release();
    if (m_buffer != nullptr)
        m_buffer->Release();
    m_wave.reset();
    // m_listPosition is set only for a listed sound, so it must not be used otherwise.
    if (m_listed)
        g_SoundList().erase(m_listPosition);
}

void CNSound::AddRef()
{
    CPObject::AddRef();
    ++m_holders;
}

void CNSound::Release()
{
    CPObject::Release();
    if (m_holders > 0)
        --m_holders;
}

std::string CNSound::GetTypeName() const
{
    return "CNSound_" + m_path;
}

bool CNSound::Report(int line, HRESULT hr) const
{
    // Passes on the result whatever it is and returns whether it was a success, so a call can be
    // reported and tested in one step.
    ReportDXError(kSourceName, line, hr);
    return SUCCEEDED(hr);
}

bool CNSound::CreateBuffer(IDirectSound8* device)
{
    DSBUFFERDESC description;
    description.dwSize = sizeof(DSBUFFERDESC);
    description.dwFlags = m_is3D == 1 ? kFlags3D : kFlags2D;
    description.dwBufferBytes = m_bufferBytes;
    description.lpwfxFormat = const_cast<WAVEFORMATEX*>(m_wave->GetFormat());
    if (m_is3D == 1)
        description.guid3DAlgorithm = g_BitRate == 16 ? DS3DALG_HRTF_FULL : DS3DALG_HRTF_LIGHT;
    else
        description.guid3DAlgorithm = DS3DALG_DEFAULT;
    // A missing device takes the same path as a failed call: it is reported and the sound stays
    // without a buffer.
    if (device == nullptr)
        return Report(__LINE__, E_POINTER);
    return Report(__LINE__, device->CreateSoundBuffer(&description, &m_buffer, nullptr));
}

void CNSound::Set3DParameters()
{
    if (m_buffer3D == nullptr)
        return;
    // DirectSound requires dwSize to be set before the structure is passed in. Reading the current
    // parameters first means that writing them back changes the mode alone.
    m_parameters3D.dwSize = sizeof(DS3DBUFFER);
    m_buffer3D->GetAllParameters(&m_parameters3D);
    m_parameters3D.dwMode = DS3DMODE_NORMAL;
    m_buffer3D->SetAllParameters(&m_parameters3D, DS3D_IMMEDIATE);
}

void CNSound::FillBuffer()
{
    if (m_buffer == nullptr)
        return;
    // Whether a restore took place does not matter here, since the whole buffer is rewritten next.
    RestoreBuffer(nullptr);
    void* data = nullptr;
    DWORD locked = 0;
    // Locking from offset 0 over the full length cannot wrap around, so the second region is not
    // asked for.
    if (FAILED(m_buffer->Lock(0, m_bufferBytes, &data, &locked, nullptr, nullptr, 0)))
        return;
    auto* bytes = static_cast<BYTE*>(data);
    DWORD read = 0;
    m_wave->ResetFile();
    // A failed read counts as no bytes, which turns the whole buffer into silence.
    if (FAILED(m_wave->Read(bytes, locked, &read)))
        read = 0;
    const WAVEFORMATEX* format = m_wave->GetFormat();
    // 8-bit PCM samples are unsigned with their midpoint at 128; wider ones are signed around 0.
    // With 1000 bytes locked and 600 read, the last 400 get this value.
    const int silence = format != nullptr && format->wBitsPerSample == 8 ? 128 : 0;
    std::memset(bytes + read, silence, locked - read);
    m_buffer->Unlock(data, locked, nullptr, 0);
    Report(__LINE__, m_buffer->GetFrequency(&m_baseFrequency));
}

int CNSound::RestoreBuffer(bool* restored)
{
    if (m_buffer == nullptr)
        return 0;
    if (restored != nullptr)
        *restored = false;
    DWORD status = 0;
    // A failed status query is treated like a buffer that was not lost.
    if (FAILED(m_buffer->GetStatus(&status)) || (status & DSBSTATUS_BUFFERLOST) == 0)
        return 1;
    HRESULT previous = DS_OK;
    for (int attempt = 0; attempt < kMaxRestoreAttempts; ++attempt)
    {
        m_buffer->Restore();
        // Pauses only when the previous pass ended with the buffer still lost, so the first pass
        // never waits. The pauses block the calling thread, for up to 49 x 10 ms.
        if (previous == DSERR_BUFFERLOST)
            std::this_thread::sleep_for(kRestorePause);
        previous = m_buffer->Restore();
        if (SUCCEEDED(previous))
        {
            if (restored != nullptr)
                *restored = true;
            return 0;
        }
    }
    return 0;
}

HRESULT CNSound::Play(DWORD priority, DWORD flags)
{
    if (m_buffer == nullptr)
        return 0;
    bool restored = false;
    RestoreBuffer(&restored);
    if (restored)
    {
        // Restore brings back the buffer's memory but not its contents, so the samples must be
        // written again before playing.
        FillBuffer();
        Rewind();
    }
    // Set on each Play, so a new g_SoundFrequencyFactor is picked up at the next start, and an
    // earlier SetFrequencyScale is replaced.
    const HRESULT frequencySet =
        m_buffer->SetFrequency(ScaledFrequency(m_baseFrequency, g_SoundFrequencyFactor));
    if (!Report(__LINE__, frequencySet))
        return 0;
    const HRESULT played = m_buffer->Play(0, priority, flags);
    Report(__LINE__, played);
    return played;
}

void CNSound::Stop()
{
    // The play position stays where it is; call Rewind as well to start the next Play from the
    // beginning.
    if (m_buffer != nullptr)
        m_buffer->Stop();
}

void CNSound::Rewind()
{
    if (m_buffer != nullptr)
        m_buffer->SetCurrentPosition(0);
}

bool CNSound::IsPlaying() const
{
    DWORD status = 0;
    return m_buffer != nullptr && SUCCEEDED(m_buffer->GetStatus(&status)) &&
           (status & DSBSTATUS_PLAYING) != 0;
}

void CNSound::SetVolume(float level)
{
    if (m_buffer != nullptr)
        Report(__LINE__, m_buffer->SetVolume(SoundVolumeFromLevel(level)));
}

void CNSound::ApplyMasterVolume()
{
    SetVolume(g_SoundMasterVolume);
}

void CNSound::SetFrequencyScale(float factor)
{
    // Scales the base, not the current frequency, so calls do not add up: with a base of 22050,
    // factor 2 given twice stays at 44100.
    if (m_buffer != nullptr)
        Report(__LINE__, m_buffer->SetFrequency(ScaledFrequency(m_baseFrequency, factor)));
}

void CNSound::SetPlacement(const D3DVECTOR& position, const D3DVECTOR& velocity)
{
    if (m_buffer3D == nullptr)
        return;
    // Read, change, write: the distances and the mode set earlier survive a move.
    m_parameters3D.dwSize = sizeof(DS3DBUFFER);
    m_buffer3D->GetAllParameters(&m_parameters3D);
    m_parameters3D.vPosition = position;
    m_parameters3D.vVelocity = velocity;
    m_buffer3D->SetAllParameters(&m_parameters3D, DS3D_IMMEDIATE);
}

void CNSound::SetDistances(float minimum, float maximum)
{
    if (m_buffer3D == nullptr)
        return;
    // The same round trip as in SetPlacement, here keeping position and velocity.
    m_parameters3D.dwSize = sizeof(DS3DBUFFER);
    m_buffer3D->GetAllParameters(&m_parameters3D);
    m_parameters3D.flMinDistance = minimum;
    m_parameters3D.flMaxDistance = maximum;
    m_buffer3D->SetAllParameters(&m_parameters3D, DS3D_IMMEDIATE);
}
