/*
 * Plays a media file through one pipeline and answers for it through five interfaces that share
 * one object and one reference count. RenderFile or OpenStreams creates the pipeline; after that,
 * playback, event, position and volume calls act on it. State, volume and balance are kept in the
 * graph itself, so they can be set and read before a file is open.
 */
#include "platform/media/FilterGraph.h"

#include "platform/media/internal/MediaPath.h"
#include "platform/media/internal/MediaPipeline.h"
#include "platform/win32/DecibelGain.h"

#include <atomic>
#include <cmath>

namespace
{

std::atomic<int> g_liveGraphs{0};

constexpr LONG kBalanceLimit = 10000;

// The bottom of the range means silence. Converted as decibels, -10000 is -100 dB, a factor of
// 0.00001 and not zero, so it is handled apart.
double GainOf(LONG volume)
{
    if (volume <= BASIC_AUDIO_VOLUME_MIN)
        return 0.0;
    return GainOfHundredthsOfDecibel(volume);
}

// Every negative wait becomes -1, the value of INFINITE_WAIT: -500 gives -1 ms, while 0 and 250
// stay as they are.
std::chrono::milliseconds Timeout(LONG msTimeout)
{
    return std::chrono::milliseconds(msTimeout < 0 ? -1 : msTimeout);
}

} // namespace

FilterGraph::FilterGraph()
{
    ++g_liveGraphs;
}

FilterGraph::~FilterGraph()
{
    --g_liveGraphs;
}

FilterGraph* FilterGraph::From(IGraphBuilder* graph)
{
    return dynamic_cast<FilterGraph*>(graph);
}

int FilterGraph::LiveCount()
{
    return g_liveGraphs.load();
}

HRESULT FilterGraph::QueryInterface(REFIID riid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    // IUnknown is answered with the IGraphBuilder base each time, because COM requires one
    // identity pointer per object and this class has five IUnknown bases. The casts matter, since
    // the bases lie at different addresses.
    if (riid == IID_IUnknown || riid == IID_IGraphBuilder)
        *object = static_cast<IGraphBuilder*>(this);
    else if (riid == IID_IMediaControl)
        *object = static_cast<IMediaControl*>(this);
    else if (riid == IID_IMediaEvent)
        *object = static_cast<IMediaEvent*>(this);
    else if (riid == IID_IMediaPosition)
        *object = static_cast<IMediaPosition*>(this);
    else if (riid == IID_IBasicAudio)
        *object = static_cast<IBasicAudio*>(this);
    else
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG FilterGraph::AddRef()
{
    return ++m_references;
}

ULONG FilterGraph::Release()
{
    // The count is copied first because the member is gone after the delete.
    const ULONG remaining = --m_references;
    if (remaining == 0)
        delete this;
    return remaining;
}

HRESULT FilterGraph::RenderFile(LPCWSTR file, LPCWSTR playList)
{
    if (playList != nullptr)
        return E_INVALIDARG;
    return Open(file, false, true);
}

HRESULT FilterGraph::OpenStreams(LPCWSTR file, bool frames, bool sound)
{
    return Open(file, frames, sound);
}

// A second call fails while a pipeline exists, so a graph does not switch files. The stored volume
// is passed in, so a put_Volume made before opening still counts. RenderFile comes here with sound
// and no frames; OpenStreams lets its caller choose both.
HRESULT FilterGraph::Open(LPCWSTR file, bool frames, bool sound)
{
    if (m_pipeline != nullptr)
        return VFW_E_WRONG_STATE;
    std::string path;
    const HRESULT found = MediaFilePath(file, path);
    if (FAILED(found))
        return found;
    const HRESULT status = MediaPipeline::Open(
        path, sound ? MediaPipeline::Audio::Play : MediaPipeline::Audio::Discard,
        frames ? MediaPipeline::Video::Frames : MediaPipeline::Video::Discard, GainOf(m_volume),
        m_pipeline);
    return status;
}

HRESULT FilterGraph::Abort()
{
    return S_OK;
}

HRESULT FilterGraph::ShouldOperationContinue()
{
    return S_OK;
}

HRESULT FilterGraph::Run()
{
    // The state changes only after the pipeline agreed, so a failed Play leaves the old one. With
    // no file open the call just records the state.
    if (m_pipeline != nullptr && FAILED(m_pipeline->Play()))
        return E_FAIL;
    m_state = State_Running;
    return S_OK;
}

HRESULT FilterGraph::Pause()
{
    if (m_pipeline != nullptr && FAILED(m_pipeline->Pause()))
        return E_FAIL;
    m_state = State_Paused;
    return S_OK;
}

HRESULT FilterGraph::Stop()
{
    // Stopping pauses the pipeline and does not seek, so the position is not set back to the start
    // here.
    if (m_pipeline != nullptr && FAILED(m_pipeline->Pause()))
        return E_FAIL;
    m_state = State_Stopped;
    return S_OK;
}

// Answers at once from the recorded state; the timeout is not used.
HRESULT FilterGraph::GetState(LONG, OAFilterState* state)
{
    if (state == nullptr)
        return E_POINTER;
    *state = m_state;
    return S_OK;
}

HRESULT FilterGraph::GetEvent(LONG* eventCode, LONG_PTR* param1, LONG_PTR* param2, LONG msTimeout)
{
    if (eventCode == nullptr || param1 == nullptr || param2 == nullptr)
        return E_POINTER;
    *param1 = 0;
    *param2 = 0;
    // A missing pipeline looks the same as a wait that ran out. For an event that came, param1 is
    // S_OK on EC_COMPLETE and E_FAIL on any other code.
    if (m_pipeline == nullptr || !m_pipeline->NextEvent(*eventCode, Timeout(msTimeout)))
        return E_ABORT;
    *param1 = *eventCode == EC_COMPLETE ? S_OK : E_FAIL;
    return S_OK;
}

HRESULT FilterGraph::WaitForCompletion(LONG msTimeout, LONG* eventCode)
{
    if (eventCode == nullptr)
        return E_POINTER;
    *eventCode = 0;
    // Refused unless running, so that a caller does not wait, perhaps without limit, on a graph
    // that is paused or stopped.
    if (m_pipeline == nullptr || m_state != State_Running)
        return VFW_E_WRONG_STATE;
    if (!m_pipeline->NextEvent(*eventCode, Timeout(msTimeout)))
        return E_ABORT;
    return S_OK;
}

HRESULT FilterGraph::FreeEventParams(LONG, LONG_PTR, LONG_PTR)
{
    return S_OK;
}

HRESULT FilterGraph::get_Duration(REFTIME* length)
{
    if (length == nullptr)
        return E_POINTER;
    if (m_pipeline == nullptr || !m_pipeline->Duration(*length))
        return VFW_E_WRONG_STATE;
    return S_OK;
}

HRESULT FilterGraph::put_CurrentPosition(REFTIME time)
{
    // Written as a negated comparison so that NaN is refused along with negative times.
    if (!(time >= 0.0))
        return E_INVALIDARG;
    if (m_pipeline == nullptr || !m_pipeline->Seek(time))
        return VFW_E_WRONG_STATE;
    return S_OK;
}

HRESULT FilterGraph::get_CurrentPosition(REFTIME* time)
{
    if (time == nullptr)
        return E_POINTER;
    if (m_pipeline == nullptr || !m_pipeline->Position(*time))
        return VFW_E_WRONG_STATE;
    return S_OK;
}

HRESULT FilterGraph::put_Volume(LONG volume)
{
    if (volume < BASIC_AUDIO_VOLUME_MIN || volume > BASIC_AUDIO_VOLUME_MAX)
        return E_INVALIDARG;
    m_volume = volume;
    if (m_pipeline != nullptr)
        m_pipeline->SetGain(GainOf(volume));
    return S_OK;
}

HRESULT FilterGraph::get_Volume(LONG* volume)
{
    if (volume == nullptr)
        return E_POINTER;
    *volume = m_volume;
    return S_OK;
}

HRESULT FilterGraph::put_Balance(LONG balance)
{
    // Both ends, -10000 and 10000, are valid; a refused value leaves the stored balance as it was.
    if (balance < -kBalanceLimit || balance > kBalanceLimit)
        return E_INVALIDARG;
    m_balance = balance;
    return S_OK;
}

HRESULT FilterGraph::get_Balance(LONG* balance)
{
    if (balance == nullptr)
        return E_POINTER;
    *balance = m_balance;
    return S_OK;
}
