#pragma once
// The memory of a sound buffer and its copy in OpenAL, shared by a buffer and
// its duplicates. Each upload makes a new OpenAL buffer; a source keeps the
// one it plays until it takes the newer one. Memory played without placement
// (2D) is uploaded as 16-bit stereo, a mono sound in both channels, so each
// channel can reach its output channel as it is, at full level, as
// DirectSound plays a centred buffer; OpenAL would pan a mono copy.

#include "platform/audio/WaveFormat.h"
#include "platform/audio/internal/DirectSoundOutput.h"

#include <cstdint>
#include <memory>
#include <vector>

class SoundMemory
{
public:
    // Silent memory of `bytes` bytes; throws std::bad_alloc when it or its
    // OpenAL copy cannot be had.
    SoundMemory(std::shared_ptr<DirectSoundOutput> output, const WAVEFORMATEX& format, DWORD bytes,
                bool inStereo);

    BYTE* Data() { return m_bytes.data(); }
    const BYTE* Data() const { return m_bytes.data(); }
    DWORD Size() const { return static_cast<DWORD>(m_bytes.size()); }
    const WAVEFORMATEX& Format() const { return m_format; }
    // The byte that sounds as silence in this format.
    BYTE SilenceByte() const { return m_format.wBitsPerSample == 8 ? 0x80 : 0x00; }

    void FillWithSilence();
    // Copies the memory (whole sample frames) into a new OpenAL buffer; false
    // (the previous upload kept) when OpenAL refuses it.
    bool Upload();
    const std::shared_ptr<AlBufferName>& Uploaded() const { return m_uploaded; }
    // A stereo upload of the memory with each channel scaled by its gain, as a
    // panned buffer plays; null when OpenAL refuses it or the memory is not
    // uploaded in stereo.
    std::shared_ptr<AlBufferName> UploadPanned(float left, float right) const;

private:
    std::shared_ptr<AlBufferName> MakeUpload(float left, float right) const;
    // The memory as 16-bit stereo frames, each channel scaled by its gain.
    std::vector<std::int16_t> StereoFrames(float left, float right) const;
    // Sample `channel` of frame `frame`, as a 16-bit value.
    int SampleAt(DWORD frame, WORD channel) const;

    std::shared_ptr<DirectSoundOutput> m_output;
    WAVEFORMATEX m_format;
    std::vector<BYTE> m_bytes;
    bool m_inStereo;
    std::shared_ptr<AlBufferName> m_uploaded;
};

// The OpenAL format of a PCM wave format with 1 or 2 channels of 8 or 16
// bits, or 0.
ALenum AlFormatOf(const WAVEFORMATEX& format);
