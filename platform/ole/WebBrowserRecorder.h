#pragma once
// Told what each web-browser control is asked, from its creation to the
// release of its last reference. Installed with SetWebBrowserRecorder; without
// one nothing is kept. A control is named by its IUnknown, which stays valid
// only until OnDestroyed.

#include "platform/ole/Ole.h"

#include <string>

enum class WebBrowserPlacement
{
    Left,
    Top,
    Width,
    Height,
};

class WebBrowserRecorder
{
public:
    virtual ~WebBrowserRecorder() = default;

    virtual void OnCreated(const IUnknown* control) = 0;
    virtual void OnHostNames(const IUnknown* control, const std::u16string& containerApp,
                             const std::u16string& containerObject) = 0;
    // `position` may be null.
    virtual void OnVerb(const IUnknown* control, LONG verb, HWND parent, LPCRECT position) = 0;
    // Activated in place: the window and position the in-place site gave;
    // `shownNatively` when a web view was placed in that window.
    virtual void OnShown(const IUnknown* control, HWND siteWindow, const RECT& sitePosition,
                         bool shownNatively) = 0;
    virtual void OnPlacement(const IUnknown* control, WebBrowserPlacement placement,
                             LONG value) = 0;
    // Every address asked for; `accepted` when it was taken for loading.
    virtual void OnNavigate(const IUnknown* control, const std::string& address, bool accepted) = 0;
    virtual void OnClose(const IUnknown* control, DWORD saveOption) = 0;
    // The last reference was released.
    virtual void OnDestroyed(const IUnknown* control) = 0;
};
