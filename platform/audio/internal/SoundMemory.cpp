#include "platform/audio/internal/SoundMemory.h"

#include <algorithm>
#include <new>

ALenum AlFormatOf(const WAVEFORMATEX& format)
{
    if (format.wFormatTag != WAVE_FORMAT_PCM)
        return 0;
    if (format.nChannels == 1)
        return format.wBitsPerSample == 8    ? AL_FORMAT_MONO8
               : format.wBitsPerSample == 16 ? AL_FORMAT_MONO16
                                             : 0;
    if (format.nChannels == 2)
        return format.wBitsPerSample == 8    ? AL_FORMAT_STEREO8
               : format.wBitsPerSample == 16 ? AL_FORMAT_STEREO16
                                             : 0;
    return 0;
}

SoundMemory::SoundMemory(std::shared_ptr<DirectSoundOutput> output, const WAVEFORMATEX& format,
                         DWORD bytes)
    : m_output(std::move(output)), m_format(format), m_bytes(bytes, 0)
{
    FillWithSilence();
    if (!Upload())
        throw std::bad_alloc();
}

void SoundMemory::FillWithSilence()
{
    std::fill(m_bytes.begin(), m_bytes.end(), SilenceByte());
}

bool SoundMemory::Upload()
{
    m_output->NoteAlError();
    ALuint name = 0;
    alGenBuffers(1, &name);
    if (m_output->AlCallsFailed())
        return false;
    const DWORD frames = Size() / m_format.nBlockAlign;
    alBufferData(name, AlFormatOf(m_format), m_bytes.data(),
                 static_cast<ALsizei>(frames * m_format.nBlockAlign),
                 static_cast<ALsizei>(m_format.nSamplesPerSec));
    auto uploaded = std::make_shared<AlBufferName>(m_output, name);
    if (m_output->AlCallsFailed())
        return false;
    m_uploaded = std::move(uploaded);
    return true;
}
