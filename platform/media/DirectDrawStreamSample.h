#pragma once
// A video stream's sample on a DirectDraw surface: an update copies the
// stream's next frame into the surface when that frame is due, and otherwise
// returns MS_S_NOUPDATE at once, so a host that updates once per frame of its
// own never waits for the video.

#include "platform/media/AMStream.h"
#include "platform/ole/ComObject.h"

class DirectDrawMediaStream;
class DirectDrawSurface;

class DirectDrawStreamSample final : public ComObject<IDirectDrawStreamSample>
{
public:
    DirectDrawStreamSample(DirectDrawMediaStream* stream, DirectDrawSurface* surface);

    HRESULT QueryInterface(REFIID riid, void** object) override;
    HRESULT Update(DWORD flags, HANDLE event, PAPCFUNC apc, std::uintptr_t apcData) override;
    HRESULT GetSurface(IDirectDrawSurface** surface, LPRECT clipRect) override;

private:
    ~DirectDrawStreamSample() override;

    DirectDrawMediaStream* m_stream;
    DirectDrawSurface* m_surface;
};
