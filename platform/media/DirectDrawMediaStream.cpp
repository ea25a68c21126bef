/*
 * Describes a graph's video to the host and ties it to surfaces. GetFormat reports the frame size,
 * so the host can make a surface that is large enough, and CreateSample then binds that surface to
 * the stream. Both ask the graph's pipeline on each call and answer MS_E_NOSTREAM until it has
 * video. The frames themselves are fetched by the sample, through Graph().
 */
#include "platform/media/DirectDrawMediaStream.h"

#include "platform/media/DirectDrawStreamSample.h"
#include "platform/media/DirectDrawSurface.h"
#include "platform/media/FilterGraph.h"
#include "platform/media/internal/MediaPipeline.h"

// Both pointers must be non-null. The references taken here keep the graph and the DirectDraw
// object alive as long as the stream; the cast picks one of the graph's five interfaces, which
// share one count.
DirectDrawMediaStream::DirectDrawMediaStream(IDirectDraw* directDraw, FilterGraph* graph)
    : m_directDraw(directDraw), m_graph(graph)
{
    m_directDraw->AddRef();
    static_cast<IGraphBuilder*>(m_graph)->AddRef();
}

DirectDrawMediaStream::~DirectDrawMediaStream()
{
    static_cast<IGraphBuilder*>(m_graph)->Release();
    m_directDraw->Release();
}

HRESULT DirectDrawMediaStream::QueryInterface(REFIID riid, void** object)
{
    if (object != nullptr && (riid == IID_IMediaStream || riid == IID_IDirectDrawMediaStream))
    {
        *object = static_cast<IDirectDrawMediaStream*>(this);
        AddRef();
        return S_OK;
    }
    return ComObject::QueryInterface(riid, object);
}

HRESULT DirectDrawMediaStream::GetInformation(MSPID* purposeId, STREAM_TYPE* type)
{
    if (purposeId != nullptr)
        *purposeId = MSPID_PrimaryVideo;
    if (type != nullptr)
        *type = STREAMTYPE_READ;
    return S_OK;
}

// A width of 0 counts as no video. GetFormat and CreateSample call this first because they then
// use the pipeline without a null check of their own.
bool DirectDrawMediaStream::HasFrames() const
{
    const MediaPipeline* pipeline = m_graph->Pipeline();
    return pipeline != nullptr && pipeline->VideoWidth() > 0;
}

HRESULT DirectDrawMediaStream::GetFormat(LPDDSURFACEDESC currentFormat,
                                         IDirectDrawPalette** palette,
                                         LPDDSURFACEDESC desiredFormat, DWORD* flags)
{
    if (currentFormat == nullptr || currentFormat->dwSize != sizeof(DDSURFACEDESC))
        return E_INVALIDARG;
    if (desiredFormat != nullptr && desiredFormat->dwSize != sizeof(DDSURFACEDESC))
        return E_INVALIDARG;
    if (!HasFrames())
        return MS_E_NOSTREAM;
    const MediaPipeline* pipeline = m_graph->Pipeline();
    *currentFormat = {};
    // Clearing the structure also wiped dwSize, so it is set again.
    currentFormat->dwSize = sizeof(DDSURFACEDESC);
    currentFormat->dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    currentFormat->dwWidth = static_cast<DWORD>(pipeline->VideoWidth());
    currentFormat->dwHeight = static_cast<DWORD>(pipeline->VideoHeight());
    DescribeRgb32(currentFormat->ddpfPixelFormat);
    currentFormat->ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    // Frames come in one format, so the desired format is simply the current one.
    if (desiredFormat != nullptr)
        *desiredFormat = *currentFormat;
    if (palette != nullptr)
        *palette = nullptr;
    if (flags != nullptr)
        *flags = 0;
    return S_OK;
}

HRESULT DirectDrawMediaStream::CreateSample(IDirectDrawSurface* surface, const RECT* rect,
                                            DWORD flags, IDirectDrawStreamSample** sample)
{
    if (sample == nullptr)
        return E_POINTER;
    *sample = nullptr;
    if (surface == nullptr || rect != nullptr || flags != 0)
        return E_INVALIDARG;
    if (!HasFrames())
        return MS_E_NOSTREAM;
    DirectDrawSurface* target = DirectDrawSurface::From(surface);
    const MediaPipeline* pipeline = m_graph->Pipeline();
    // A surface larger than the video is accepted, a smaller one is not: 320x240 video fits
    // 640x480 but not 320x200. From gives null for a surface of another class.
    if (target == nullptr || target->Width() < static_cast<DWORD>(pipeline->VideoWidth()) ||
        target->Height() < static_cast<DWORD>(pipeline->VideoHeight()))
        return MS_E_INCOMPATIBLE;
    *sample = new DirectDrawStreamSample(this, target);
    return S_OK;
}
