#pragma once
// The DirectDraw object: remembers its cooperative level and makes
// system-memory surfaces. Beyond the interface it lets tests read the level.

#include "platform/media/DDraw.h"
#include "platform/ole/ComObject.h"

class DirectDraw final : public ComObject<IDirectDraw>
{
public:
    DirectDraw() = default;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    HRESULT CreateSurface(LPDDSURFACEDESC description, LPDIRECTDRAWSURFACE* surface,
                          LPUNKNOWN outer) override;
    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;

    static DirectDraw* From(IUnknown* object);
    DWORD CooperativeLevel() const { return m_cooperativeLevel; }

private:
    ~DirectDraw() override = default;

    DWORD m_cooperativeLevel = 0;
};
