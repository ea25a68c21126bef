/*
 * Builds a read-only playback stream on a filter graph of its own. Initialize creates the graph,
 * AddMediaStream then records which streams are wanted, and OpenFile passes those choices to the
 * graph and closes the set. SetState runs or stops the graph, so the calls have to come in that
 * order.
 */
#include "platform/media/MultiMediaStream.h"

#include "platform/media/DirectDraw.h"
#include "platform/media/DirectDrawMediaStream.h"
#include "platform/media/FilterGraph.h"
#include "platform/ole/ComRelease.h"

MultiMediaStream::~MultiMediaStream()
{
    // The video stream was constructed with the graph pointer, so it is released while this object
    // still holds its graph reference.
    ReleaseInterface(m_video);
    if (m_graph != nullptr)
        static_cast<IGraphBuilder*>(m_graph)->Release();
}

MultiMediaStream* MultiMediaStream::From(IAMMultiMediaStream* stream)
{
    // Gives null for a null pointer as well as for another implementation of the interface.
    return dynamic_cast<MultiMediaStream*>(stream);
}

HRESULT MultiMediaStream::QueryInterface(REFIID riid, void** object)
{
    if (object != nullptr && riid == IID_IAMMultiMediaStream)
    {
        *object = static_cast<IAMMultiMediaStream*>(this);
        AddRef();
        return S_OK;
    }
    // The base answers IID_IUnknown, rejects a null output pointer and nulls the output for any
    // other identifier.
    return ComObject::QueryInterface(riid, object);
}

HRESULT MultiMediaStream::Initialize(STREAM_TYPE type, DWORD flags, IGraphBuilder* graph)
{
    // The graph pointer doubles as the "initialised" mark. A call refused below leaves it null, so
    // Initialize may be tried again.
    if (m_graph != nullptr)
        return E_UNEXPECTED;
    if (type != STREAMTYPE_READ)
        return MS_E_INVALIDSTREAMTYPE;
    if (flags != 0 || graph != nullptr)
        return E_INVALIDARG;
    m_graph = new FilterGraph;
    return S_OK;
}

HRESULT MultiMediaStream::GetFilterGraph(IGraphBuilder** graph)
{
    if (graph == nullptr)
        return E_POINTER;
    *graph = m_graph;
    // Before Initialize the caller gets S_OK with a null graph; otherwise it owns the added
    // reference.
    if (m_graph != nullptr)
        m_graph->AddRef();
    return S_OK;
}

HRESULT MultiMediaStream::AddMediaStream(IUnknown* streamObject, const MSPID* purposeId,
                                         DWORD flags, IMediaStream** newStream)
{
    // Cleared before any check, so that a failed call leaves no stale pointer with the caller.
    if (newStream != nullptr)
        *newStream = nullptr;
    if (m_graph == nullptr)
        return MS_E_NOTINIT;
    if (purposeId == nullptr)
        return E_POINTER;
    if (m_opened)
        return MS_E_SOURCEALREADYDEFINED;
    if (*purposeId == MSPID_PrimaryAudio)
    {
        // Audio has no stream object to hand out, so a caller asking for one is refused rather
        // than given null.
        if (flags != AMMSF_ADDDEFAULTRENDERER || streamObject != nullptr || newStream != nullptr)
            return E_INVALIDARG;
        if (m_audio)
            return MS_E_PURPOSEID;
        m_audio = true;
        return S_OK;
    }
    if (*purposeId != MSPID_PrimaryVideo)
        return MS_E_PURPOSEID;
    if (flags != 0)
        return E_INVALIDARG;
    return AddVideoStream(streamObject, newStream);
}

HRESULT MultiMediaStream::AddVideoStream(IUnknown* streamObject, IMediaStream** newStream)
{
    if (m_video != nullptr)
        return MS_E_PURPOSEID;
    IDirectDraw* directDraw = DirectDraw::From(streamObject);
    if (directDraw == nullptr)
        return E_NOINTERFACE;
    m_video = new DirectDrawMediaStream(directDraw, m_graph);
    if (newStream != nullptr)
    {
        *newStream = m_video;
        // The reference from new stays with m_video; this one is the caller's.
        m_video->AddRef();
    }
    return S_OK;
}

HRESULT MultiMediaStream::OpenFile(LPCWSTR file, DWORD flags)
{
    if (m_graph == nullptr)
        return MS_E_NOTINIT;
    if (flags != 0)
        return E_INVALIDARG;
    if (m_opened)
        return MS_E_SOURCEALREADYDEFINED;
    const HRESULT status = m_graph->OpenStreams(file, m_video != nullptr, m_audio);
    // A failed open leaves the flag false, so streams can still be added and OpenFile called
    // again.
    m_opened = SUCCEEDED(status);
    return status;
}

HRESULT MultiMediaStream::GetMediaStream(REFMSPID purposeId, IMediaStream** stream)
{
    if (stream == nullptr)
        return E_POINTER;
    *stream = nullptr;
    if (purposeId != MSPID_PrimaryVideo || m_video == nullptr)
        return MS_E_NOSTREAM;
    *stream = m_video;
    m_video->AddRef();
    return S_OK;
}

HRESULT MultiMediaStream::GetState(STREAM_STATE* state)
{
    if (state == nullptr)
        return E_POINTER;
    *state = m_state;
    return S_OK;
}

HRESULT MultiMediaStream::SetState(STREAM_STATE state)
{
    if (m_graph == nullptr)
        return MS_E_NOTINIT;
    if (state != STREAMSTATE_RUN && state != STREAMSTATE_STOP)
        return E_INVALIDARG;
    // Stopping is let through before a file is open; only running needs one.
    if (state == STREAMSTATE_RUN && !m_opened)
        return MS_E_NOTINIT;
    const HRESULT status = state == STREAMSTATE_RUN ? m_graph->Run() : m_graph->Stop();
    // GetState reports this stored value, so after a failure it still gives the last state that
    // was reached.
    if (SUCCEEDED(status))
        m_state = state;
    return status;
}
