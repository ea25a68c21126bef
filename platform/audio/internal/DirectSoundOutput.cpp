/*
 * Owns one OpenAL device and context, and gives the sound buffers their sources and error checks.
 * AL calls act on whichever context is current, so methods that make them call MakeCurrent first.
 * OpenAL's latched error is cleared when read: NoteAlError drains and counts old errors before an
 * operation, and AlCallsFailed then judges that operation alone.
 */
#include "platform/audio/internal/DirectSoundOutput.h"

#include "platform/audio/DirectSoundBuffer.h"
#include "platform/win32/DxErrors.h"

#include <algorithm>

std::shared_ptr<DirectSoundOutput> DirectSoundOutput::Open()
{
    ALCdevice* device = alcOpenDevice(nullptr);
    if (device == nullptr)
        return nullptr;
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (context == nullptr)
    {
        alcCloseDevice(device);
        return nullptr;
    }
    // The constructor is private, which std::make_shared could not reach.
    return std::shared_ptr<DirectSoundOutput>(new DirectSoundOutput(device, context));
}

DirectSoundOutput::DirectSoundOutput(ALCdevice* device, ALCcontext* context)
    : m_device(device), m_context(context)
{
    MakeCurrent();
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    m_directChannels = alIsExtensionPresent("AL_SOFT_direct_channels") == AL_TRUE;
}

DirectSoundOutput::~DirectSoundOutput()
{
    // OpenAL refuses to destroy a current context, and the device can close only once its contexts
    // are gone.
    if (alcGetCurrentContext() == m_context)
        alcMakeContextCurrent(nullptr);
    alcDestroyContext(m_context);
    alcCloseDevice(m_device);
}

void DirectSoundOutput::MakeCurrent() const
{
    if (alcGetCurrentContext() != m_context)
        alcMakeContextCurrent(m_context);
}

void DirectSoundOutput::RequestHrtf()
{
    m_hrtfRequested = true;
}

void DirectSoundOutput::AddBuffer(DirectSoundBuffer* buffer)
{
    // The list does not own its buffers; each must be removed before it dies.
    m_buffers.push_back(buffer);
}

void DirectSoundOutput::RemoveBuffer(DirectSoundBuffer* buffer)
{
    m_buffers.erase(std::remove(m_buffers.begin(), m_buffers.end(), buffer), m_buffers.end());
}

void DirectSoundOutput::FailRestores(int count, HRESULT status)
{
    // NextRestoreStatus stops only at exactly 0, so a negative count would never run out.
    m_failingRestores = std::max(count, 0);
    m_restoreFailure = status;
}

HRESULT DirectSoundOutput::NextRestoreStatus()
{
    if (m_failingRestores == 0)
        return DS_OK;
    --m_failingRestores;
    return m_restoreFailure;
}

void DirectSoundOutput::NoteAlError()
{
    MakeCurrent();
    if (alGetError() != AL_NO_ERROR)
        ++m_alErrors;
}

bool DirectSoundOutput::AlCallsFailed() const
{
    MakeCurrent();
    // Reading clears the error, so a second call in a row returns false, and m_alErrors does not
    // change.
    return alGetError() != AL_NO_ERROR;
}

ALuint DirectSoundOutput::NewSource()
{
    NoteAlError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (!AlCallsFailed())
        return source;
    // The check above consumed the first failure's error, so the final check sees only the retry.
    for (DirectSoundBuffer* buffer : m_buffers)
    {
        if (buffer->GiveUpIdleSource())
            break;
    }
    alGenSources(1, &source);
    return AlCallsFailed() ? 0 : source;
}

AlBufferName::~AlBufferName()
{
    // The body runs before m_output is released, so the context still exists here.
    m_output->MakeCurrent();
    alDeleteBuffers(1, &m_name);
    m_output->NoteAlError();
}
