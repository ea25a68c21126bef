#pragma once
// The minimal OLE container of the start dialog's web page: creates the
// web-browser control in one child window, activates it in place and
// navigates it to the splash page. The four interface objects do not count
// references; the host lives as long as its own count says.

#include "launcher/PBrowserClientSite.h"
#include "launcher/PBrowserInPlaceFrame.h"
#include "launcher/PBrowserInPlaceSite.h"
#include "launcher/PBrowserStorage.h"

#include <cstdint>

class CPBrowserHost
{
public:
    CPBrowserHost();
    CPBrowserHost(const CPBrowserHost&) = delete;
    CPBrowserHost& operator=(const CPBrowserHost&) = delete;

    virtual LONG AddRef();
    // Deletes the host when the count reaches 0 (and returns 0).
    virtual LONG Release();
    // Kind 2 closes and forgets the browser and posts a quit message; kind 1
    // embeds again with no window. Returns 1 for those kinds, else 0.
    virtual int OnMessage(int kind, std::intptr_t, std::intptr_t, std::intptr_t);

    // Creates, shows and navigates the browser in `window`; a browser that
    // cannot be created (or has no IWebBrowser2) ends it early.
    void Embed(HWND window);
    // Closes the browser without saving and releases it; nothing when there is none.
    void CloseBrowser();

    HWND Window() const { return m_window; }
    IOleObject* Browser() const { return m_browser; }
    IStorage* Storage() { return &m_storage; }
    IOleClientSite* ClientSite() { return &m_clientSite; }
    IOleInPlaceSite* InPlaceSite() { return &m_inPlaceSite; }
    IOleInPlaceFrame* InPlaceFrame() { return &m_inPlaceFrame; }

protected:
    // Closes and releases a browser that is still held.
    virtual ~CPBrowserHost();

private:
    bool CreateBrowser();
    void Navigate(IWebBrowser2& webBrowser, const RECT& area);

    HWND m_window = nullptr;
    LONG m_references = 1;
    CPBrowserStorage m_storage;
    CPBrowserClientSite m_clientSite;
    CPBrowserInPlaceSite m_inPlaceSite;
    CPBrowserInPlaceFrame m_inPlaceFrame;
    IOleObject* m_browser = nullptr;
};

extern CPBrowserHost* g_BrowserHost;
