/*
 * Copies due video frames into a DirectDraw surface. Each Update asks the stream's graph for its
 * state, takes at most one frame from the graph's pipeline and writes it straight into the
 * surface's pixels, without Lock. The host must therefore unlock the surface before updating.
 */
#include "platform/media/DirectDrawStreamSample.h"

#include "platform/media/DirectDrawMediaStream.h"
#include "platform/media/DirectDrawSurface.h"
#include "platform/media/FilterGraph.h"
#include "platform/media/internal/MediaPipeline.h"

#include <algorithm>
#include <chrono>
#include <cstring>

// The sample holds the stream, which in turn holds the graph, so the graph that Update reads from
// stays alive even if the host releases both.
DirectDrawStreamSample::DirectDrawStreamSample(DirectDrawMediaStream* stream,
                                               DirectDrawSurface* surface)
    : m_stream(stream), m_surface(surface)
{
    m_stream->AddRef();
    m_surface->AddRef();
}

DirectDrawStreamSample::~DirectDrawStreamSample()
{
    m_surface->Release();
    m_stream->Release();
}

HRESULT DirectDrawStreamSample::QueryInterface(REFIID riid, void** object)
{
    if (object != nullptr && riid == IID_IDirectDrawStreamSample)
    {
        *object = static_cast<IDirectDrawStreamSample*>(this);
        AddRef();
        return S_OK;
    }
    return ComObject::QueryInterface(riid, object);
}

HRESULT DirectDrawStreamSample::Update(DWORD flags, HANDLE event, PAPCFUNC apc, std::uintptr_t)
{
    if (flags != 0 || event != nullptr || apc != nullptr)
        return E_INVALIDARG;
    FilterGraph* graph = m_stream->Graph();
    OAFilterState state = State_Stopped;
    graph->GetState(0, &state);
    // Run succeeds on a graph with no file, so the running state alone does not prove that there
    // is a pipeline.
    if (state != State_Running || graph->Pipeline() == nullptr)
        return MS_E_NOTRUNNING;
    // Checked before NextFrame, so that no frame is taken from the pipeline and then dropped.
    if (m_surface->IsLocked())
        return MS_E_BUSY;
    MediaFrame frame;
    switch (graph->Pipeline()->NextFrame(frame, std::chrono::milliseconds(0)))
    {
    case MediaPipeline::FrameStatus::EndOfStream:
        return MS_S_ENDOFSTREAM;
    case MediaPipeline::FrameStatus::TimedOut:
        return MS_S_NOUPDATE;
    case MediaPipeline::FrameStatus::Frame:
        break;
    }
    // The smaller of frame and surface bounds the copy in both directions. A 320-pixel frame on a
    // 640-pixel surface copies 1280 bytes a row; row 1 goes from byte 1280 of the frame to byte
    // 2560 of the surface. Pixels outside the frame keep their old values.
    const std::size_t rowBytes =
        std::min<std::size_t>(static_cast<std::size_t>(frame.width) * 4, m_surface->Pitch());
    const int rows = std::min<int>(frame.height, static_cast<int>(m_surface->Height()));
    std::uint8_t* target = m_surface->Pixels().data();
    for (int y = 0; y < rows; ++y)
    {
        std::memcpy(target + static_cast<std::size_t>(y) * m_surface->Pitch(),
                    frame.pixels.data() + static_cast<std::size_t>(y) * frame.width * 4, rowBytes);
    }
    return S_OK;
}

HRESULT DirectDrawStreamSample::GetSurface(IDirectDrawSurface** surface, LPRECT clipRect)
{
    if (surface != nullptr)
    {
        *surface = m_surface;
        // The caller gets a reference of its own and must release it.
        m_surface->AddRef();
    }
    if (clipRect != nullptr)
        *clipRect = RECT{0, 0, static_cast<LONG>(m_surface->Width()),
                         static_cast<LONG>(m_surface->Height())};
    return S_OK;
}
