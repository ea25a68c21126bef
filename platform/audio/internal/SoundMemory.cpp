/*
 * Keeps a sound's bytes in the caller's PCM format and turns them into OpenAL buffers. Callers
 * write through Data() and then call Upload, since OpenAL holds its own copy and does not see
 * later writes. Upload and UploadPanned share MakeUpload, which converts to 16-bit stereo through
 * StereoFrames and SampleAt, or passes the bytes on unchanged for placed sounds.
 */
#include "platform/audio/internal/SoundMemory.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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
                         DWORD bytes, bool inStereo)
    : m_output(std::move(output)), m_format(format), m_bytes(bytes, 0), m_inStereo(inStereo)
{
    // The vector starts as zeros, which in unsigned 8-bit sound is the lowest level, not silence.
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
    std::shared_ptr<AlBufferName> uploaded = MakeUpload(1.0f, 1.0f);
    if (uploaded == nullptr)
        return false;
    // Replaced only after success; sources still holding the old pointer keep that buffer alive.
    m_uploaded = std::move(uploaded);
    return true;
}

std::shared_ptr<AlBufferName> SoundMemory::UploadPanned(float left, float right) const
{
    return m_inStereo ? MakeUpload(left, right) : nullptr;
}

std::shared_ptr<AlBufferName> SoundMemory::MakeUpload(float left, float right) const
{
    m_output->NoteAlError();
    ALuint name = 0;
    alGenBuffers(1, &name);
    if (m_output->AlCallsFailed())
        return nullptr;
    // Owning the name before the data goes in means that a refused upload or an exception deletes
    // it.
    auto uploaded = std::make_shared<AlBufferName>(m_output, name);
    const auto rate = static_cast<ALsizei>(m_format.nSamplesPerSec);
    if (m_inStereo)
    {
        const std::vector<std::int16_t> frames = StereoFrames(left, right);
        alBufferData(name, AL_FORMAT_STEREO16, frames.data(),
                     static_cast<ALsizei>(frames.size() * sizeof(std::int16_t)), rate);
    }
    else
    {
        // Drops a trailing partial frame: 10 bytes with a block of 4 give 2 frames, 8 bytes.
        // nBlockAlign must not be 0.
        const DWORD frames = Size() / m_format.nBlockAlign;
        alBufferData(name, AlFormatOf(m_format), m_bytes.data(),
                     static_cast<ALsizei>(frames * m_format.nBlockAlign), rate);
    }
    return m_output->AlCallsFailed() ? nullptr : uploaded;
}

int SoundMemory::SampleAt(DWORD frame, WORD channel) const
{
    // In 16-bit stereo, frame 3, channel 1 starts at 3 * 4 + 1 * 2 = 14.
    const std::size_t at = static_cast<std::size_t>(frame) * m_format.nBlockAlign +
                           static_cast<std::size_t>(channel) * (m_format.wBitsPerSample / 8);
    // Unsigned 8-bit samples centre on 128: 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
    if (m_format.wBitsPerSample == 8)
        return (static_cast<int>(m_bytes[at]) - 128) * 256;
    return static_cast<std::int16_t>(
        static_cast<std::uint16_t>(m_bytes[at] | (m_bytes[at + 1] << 8)));
}

std::vector<std::int16_t> SoundMemory::StereoFrames(float left, float right) const
{
    const DWORD frames = Size() / m_format.nBlockAlign;
    // A mono sound has only channel 0, so both sides read it.
    const WORD rightChannel = m_format.nChannels > 1 ? 1 : 0;
    const auto scaled = [](int sample, float gain)
    {
        const long value = std::lround(static_cast<double>(sample) * gain);
        // Clamping keeps a gain above 1 from wrapping: 20000 at gain 2 gives 32767, not a negative
        // sample.
        return static_cast<std::int16_t>(std::clamp<long>(value, INT16_MIN, INT16_MAX));
    };
    std::vector<std::int16_t> stereo(static_cast<std::size_t>(frames) * 2);
    for (DWORD frame = 0; frame < frames; ++frame)
    {
        stereo[2 * frame] = scaled(SampleAt(frame, 0), left);
        stereo[2 * frame + 1] = scaled(SampleAt(frame, rightChannel), right);
    }
    return stereo;
}
