#pragma once
// A video stream's sample on a DirectDraw surface: each update copies the
// stream's next frame into the surface.

#include "platform/media/AMStream.h"
#include "platform/ole/ComObject.h"

#include <chrono>

class DirectDrawMediaStream;
class DirectDrawSurface;

class DirectDrawStreamSample final : public ComObject<IDirectDrawStreamSample>
{
public:
    // How long one update waits for a frame before it gives MS_S_NOUPDATE.
    static constexpr std::chrono::milliseconds kFrameWait{5000};

    DirectDrawStreamSample(DirectDrawMediaStream* stream, DirectDrawSurface* surface);

    HRESULT QueryInterface(REFIID riid, void** object) override;
    HRESULT Update(DWORD flags, HANDLE event, PAPCFUNC apc, std::uintptr_t apcData) override;
    HRESULT GetSurface(IDirectDrawSurface** surface, LPRECT clipRect) override;

private:
    ~DirectDrawStreamSample() override;

    DirectDrawMediaStream* m_stream;
    DirectDrawSurface* m_surface;
};
