#pragma once
// The primary video stream of a multimedia stream: on a DirectDraw object,
// fed by the owner's filter graph once a file is open.

#include "platform/media/AMStream.h"
#include "platform/ole/ComObject.h"

class FilterGraph;

class DirectDrawMediaStream final : public ComObject<IDirectDrawMediaStream>
{
public:
    DirectDrawMediaStream(IDirectDraw* directDraw, FilterGraph* graph);

    HRESULT QueryInterface(REFIID riid, void** object) override;
    HRESULT GetInformation(MSPID* purposeId, STREAM_TYPE* type) override;
    HRESULT GetFormat(LPDDSURFACEDESC currentFormat, IDirectDrawPalette** palette,
                      LPDDSURFACEDESC desiredFormat, DWORD* flags) override;
    HRESULT CreateSample(IDirectDrawSurface* surface, const RECT* rect, DWORD flags,
                         IDirectDrawStreamSample** sample) override;

    FilterGraph* Graph() const { return m_graph; }

private:
    ~DirectDrawMediaStream() override;
    bool HasFrames() const;

    IDirectDraw* m_directDraw;
    FilterGraph* m_graph;
};
