/*
 * Answers the control's calls to its in-place frame, with the host window as the one thing it
 * supplies. Setting a menu, status text, an active object or the modeless state succeeds without
 * effect, while border, menu merging and accelerator requests are refused. Nothing is stored
 * between calls.
 */
#include "launcher/PBrowserInPlaceFrame.h"

#include "launcher/PBrowserHost.h"

HRESULT CPBrowserInPlaceFrame::QueryInterface(REFIID, void**)
{
    return E_NOTIMPL;
}
ULONG CPBrowserInPlaceFrame::AddRef()
{
    return 1;
}
ULONG CPBrowserInPlaceFrame::Release()
{
    return 1;
}

// The handle is read from the host on each call, so it follows the latest Embed.
HRESULT CPBrowserInPlaceFrame::GetWindow(HWND* window)
{
    if (window == nullptr)
        return E_POINTER;
    *window = m_host.Window();
    return S_OK;
}

HRESULT CPBrowserInPlaceFrame::ContextSensitiveHelp(BOOL)
{
    return E_NOTIMPL;
}
HRESULT CPBrowserInPlaceFrame::GetBorder(LPRECT)
{
    return E_NOTIMPL;
}
HRESULT CPBrowserInPlaceFrame::RequestBorderSpace(LPCBORDERWIDTHS)
{
    return E_NOTIMPL;
}
HRESULT CPBrowserInPlaceFrame::SetBorderSpace(LPCBORDERWIDTHS)
{
    return E_NOTIMPL;
}

// The object is not kept, so no reference is taken and none has to be released later.
HRESULT CPBrowserInPlaceFrame::SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR)
{
    return S_OK;
}

HRESULT CPBrowserInPlaceFrame::InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS)
{
    return E_NOTIMPL;
}
HRESULT CPBrowserInPlaceFrame::SetMenu(HMENU, HOLEMENU, HWND)
{
    return S_OK;
}
HRESULT CPBrowserInPlaceFrame::RemoveMenus(HMENU)
{
    return E_NOTIMPL;
}
HRESULT CPBrowserInPlaceFrame::SetStatusText(LPCOLESTR)
{
    return S_OK;
}
HRESULT CPBrowserInPlaceFrame::EnableModeless(BOOL)
{
    return S_OK;
}
HRESULT CPBrowserInPlaceFrame::TranslateAccelerator(LPMSG, WORD)
{
    return E_NOTIMPL;
}
