/*
 * Gives the browser control what it needs to become active inside the host window. Queries and
 * reference counting go to the client site, so the two objects answer as one. The control may ask
 * for permission, the window and then its surroundings; activation and deactivation notices are
 * accepted without recording anything.
 */
#include "launcher/PBrowserInPlaceSite.h"

#include "launcher/PBrowserHost.h"
#include "platform/ui/Dialogs.h"

HRESULT CPBrowserInPlaceSite::QueryInterface(REFIID riid, void** object)
{
    // A query for IOleInPlaceSite still ends here, as the client site returns the host's in-place
    // site for it.
    return m_host.ClientSite()->QueryInterface(riid, object);
}

ULONG CPBrowserInPlaceSite::AddRef()
{
    return m_host.ClientSite()->AddRef();
}
ULONG CPBrowserInPlaceSite::Release()
{
    return m_host.ClientSite()->Release();
}

HRESULT CPBrowserInPlaceSite::GetWindow(HWND* window)
{
    if (window == nullptr)
        return E_POINTER;
    *window = m_host.Window();
    return S_OK;
}

HRESULT CPBrowserInPlaceSite::ContextSensitiveHelp(BOOL)
{
    return E_NOTIMPL;
}
HRESULT CPBrowserInPlaceSite::CanInPlaceActivate()
{
    // S_OK is the permission to activate in place.
    return S_OK;
}
HRESULT CPBrowserInPlaceSite::OnInPlaceActivate()
{
    return S_OK;
}
HRESULT CPBrowserInPlaceSite::OnUIActivate()
{
    return S_OK;
}

HRESULT CPBrowserInPlaceSite::GetWindowContext(IOleInPlaceFrame** frame,
                                               IOleInPlaceUIWindow** document, LPRECT position,
                                               LPRECT clip, LPOLEINPLACEFRAMEINFO frameInfo)
{
    // Every output is checked before the first is written, so on E_POINTER none has changed.
    if (frame == nullptr || document == nullptr || position == nullptr || clip == nullptr ||
        frameInfo == nullptr)
        return E_POINTER;
    *frame = m_host.InPlaceFrame();
    *document = nullptr;
    // The null document window above means that the frame window also serves as the document
    // window. Position and clip get the same rectangle, so the control fills the client area
    // uncut.
    RECT client;
    GetClientRect(m_host.Window(), &client);
    *position = client;
    *clip = client;
    frameInfo->fMDIApp = FALSE;
    frameInfo->hwndFrame = m_host.Window();
    // No accelerator table, and a matching count of 0.
    frameInfo->haccel = nullptr;
    frameInfo->cAccelEntries = 0;
    return S_OK;
}

HRESULT CPBrowserInPlaceSite::Scroll(SIZE)
{
    return E_NOTIMPL;
}
HRESULT CPBrowserInPlaceSite::OnUIDeactivate(BOOL)
{
    return S_OK;
}
HRESULT CPBrowserInPlaceSite::OnInPlaceDeactivate()
{
    return S_OK;
}
HRESULT CPBrowserInPlaceSite::DiscardUndoState()
{
    return E_NOTIMPL;
}
HRESULT CPBrowserInPlaceSite::DeactivateAndUndo()
{
    return E_NOTIMPL;
}
HRESULT CPBrowserInPlaceSite::OnPosRectChange(LPCRECT)
{
    return S_OK;
}
