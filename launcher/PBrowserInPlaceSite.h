#pragma once
// The browser host's in-place site: gives the control the host window, its
// client rectangle and the host's in-place frame. Queries and references go
// to the client site.

#include "platform/ole/Ole.h"

class CPBrowserHost;

class CPBrowserInPlaceSite final : public IOleInPlaceSite
{
public:
    explicit CPBrowserInPlaceSite(CPBrowserHost& host) : m_host(host) {}

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetWindow(HWND* window) override;
    HRESULT ContextSensitiveHelp(BOOL enterMode) override;
    HRESULT CanInPlaceActivate() override;
    HRESULT OnInPlaceActivate() override;
    HRESULT OnUIActivate() override;
    HRESULT GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                             LPRECT position, LPRECT clip,
                             LPOLEINPLACEFRAMEINFO frameInfo) override;
    HRESULT Scroll(SIZE extent) override;
    HRESULT OnUIDeactivate(BOOL undoable) override;
    HRESULT OnInPlaceDeactivate() override;
    HRESULT DiscardUndoState() override;
    HRESULT DeactivateAndUndo() override;
    HRESULT OnPosRectChange(LPCRECT position) override;

private:
    CPBrowserHost& m_host;
};
