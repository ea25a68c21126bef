/*
 * Declares the frame object that the in-place site hands to the control in GetWindowContext. It is
 * a member of the host and reaches the window through it, so both end together.
 */
#pragma once
// The browser host's in-place frame: the host window, and no menus, borders
// or accelerators.

#include "platform/ole/Ole.h"

// A forward declaration is enough for a reference, and PBrowserHost.h cannot be included here
// because it includes this header.
class CPBrowserHost;

class CPBrowserInPlaceFrame final : public IOleInPlaceFrame
{
public:
    explicit CPBrowserInPlaceFrame(CPBrowserHost& host) : m_host(host) {}

    HRESULT QueryInterface(REFIID riid, void** object) override;
    // Neither counting call changes anything; a Release never deletes the frame.
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetWindow(HWND* window) override;
    HRESULT ContextSensitiveHelp(BOOL enterMode) override;
    HRESULT GetBorder(LPRECT border) override;
    HRESULT RequestBorderSpace(LPCBORDERWIDTHS widths) override;
    HRESULT SetBorderSpace(LPCBORDERWIDTHS widths) override;
    HRESULT SetActiveObject(IOleInPlaceActiveObject* object, LPCOLESTR name) override;
    HRESULT InsertMenus(HMENU shared, LPOLEMENUGROUPWIDTHS widths) override;
    HRESULT SetMenu(HMENU shared, HOLEMENU descriptor, HWND activeObject) override;
    HRESULT RemoveMenus(HMENU shared) override;
    HRESULT SetStatusText(LPCOLESTR text) override;
    HRESULT EnableModeless(BOOL enable) override;
    HRESULT TranslateAccelerator(LPMSG message, WORD id) override;

private:
    CPBrowserHost& m_host;
};
