#pragma once
// A DirectDraw surface in system memory: 32-bit RGB pixels, rows of
// width x 4 bytes, locked once at a time.

#include "platform/media/DDraw.h"
#include "platform/ole/ComObject.h"

#include <cstdint>
#include <vector>

class DirectDrawSurface final : public ComObject<IDirectDrawSurface>
{
public:
    DirectDrawSurface(DWORD width, DWORD height);

    HRESULT QueryInterface(REFIID riid, void** object) override;
    HRESULT GetSurfaceDesc(LPDDSURFACEDESC description) override;
    HRESULT Lock(LPRECT rect, LPDDSURFACEDESC description, DWORD flags, HANDLE event) override;
    HRESULT Unlock(LPVOID rect) override;

    static DirectDrawSurface* From(IDirectDrawSurface* surface);
    DWORD Width() const { return m_width; }
    DWORD Height() const { return m_height; }
    DWORD Pitch() const { return m_width * 4; }
    // The pixels, for the stream samples that fill the surface.
    std::vector<std::uint8_t>& Pixels() { return m_pixels; }
    bool IsLocked() const { return m_locked; }

private:
    ~DirectDrawSurface() override = default;
    void Describe(DDSURFACEDESC& description) const;

    DWORD m_width;
    DWORD m_height;
    std::vector<std::uint8_t> m_pixels;
    bool m_locked = false;
};

// Fills a pixel format with 32-bit RGB (X8R8G8B8).
void DescribeRgb32(DDPIXELFORMAT& format);
