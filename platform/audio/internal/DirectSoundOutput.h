#pragma once
// The OpenAL Soft output behind a DirectSound device: one OpenAL device and
// context, shared by the device object and every buffer made on it, so the
// output stays open until the last of them is released.

#include "platform/win32/Win32Types.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <memory>
#include <vector>

class DirectSoundBuffer;

class DirectSoundOutput
{
public:
    // Null when OpenAL Soft has no output device or context to give.
    static std::shared_ptr<DirectSoundOutput> Open();
    ~DirectSoundOutput();
    DirectSoundOutput(const DirectSoundOutput&) = delete;
    DirectSoundOutput& operator=(const DirectSoundOutput&) = delete;

    // Makes this output's context the current one for the AL calls that follow.
    void MakeCurrent() const;

    // Notes that a buffer asked for head-related mixing. The device is never
    // reset for it: a reset restarts the output and cuts what is playing, and
    // the listener's own configuration decides on head-related mixing anyway.
    void RequestHrtf();
    bool HrtfRequested() const { return m_hrtfRequested; }

    // Whether a stereo source can send its channels straight to the output
    // channels (AL_SOFT_direct_channels).
    bool HasDirectChannels() const { return m_directChannels; }

    void AddBuffer(DirectSoundBuffer* buffer);
    void RemoveBuffer(DirectSoundBuffer* buffer);
    const std::vector<DirectSoundBuffer*>& Buffers() const { return m_buffers; }

    // The status the next Restore calls give: `count` calls fail with `status`.
    void FailRestores(int count, HRESULT status);
    // DS_OK, or the planned failure (used up by this call).
    HRESULT NextRestoreStatus();

    // Counts an error that OpenAL latched in this output's context since the
    // last look; a call the stand-in lets through should never make one.
    void NoteAlError();
    // Whether the AL calls since the last look failed (OpenAL ran out of
    // sources or memory): an error the caller hands on as its status.
    bool AlCallsFailed() const;
    // A new OpenAL source, or 0 when OpenAL has none left even after taking
    // back the source of a buffer that is not playing.
    ALuint NewSource();
    int AlErrorCount() const { return m_alErrors; }

private:
    DirectSoundOutput(ALCdevice* device, ALCcontext* context);

    ALCdevice* m_device;
    ALCcontext* m_context;
    bool m_directChannels = false;
    bool m_hrtfRequested = false;
    std::vector<DirectSoundBuffer*> m_buffers;
    int m_failingRestores = 0;
    HRESULT m_restoreFailure = 0;
    int m_alErrors = 0;
};

// An OpenAL buffer name, deleted in the output's context when the last
// holder lets it go.
class AlBufferName
{
public:
    AlBufferName(std::shared_ptr<DirectSoundOutput> output, ALuint name)
        : m_output(std::move(output)), m_name(name)
    {
    }
    ~AlBufferName();
    AlBufferName(const AlBufferName&) = delete;
    AlBufferName& operator=(const AlBufferName&) = delete;

    ALuint Name() const { return m_name; }

private:
    std::shared_ptr<DirectSoundOutput> m_output;
    ALuint m_name;
};
