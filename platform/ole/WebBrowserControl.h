#pragma once
// The web-browser control that OleCreate makes for CLSID_WebBrowser: an
// IOleObject and IWebBrowser2 whose page is a WebKit2GTK view placed in the
// host window. Only http and https addresses are loaded. With no native host
// window (the headless backend) the control keeps its address but shows
// nothing; an installed WebBrowserRecorder is told what it is asked.

#include "platform/ole/Ole.h"
#include "platform/ole/WebBrowserRecorder.h"

// Creates a control and queries it for `riid`.
HRESULT CreateWebBrowserControl(REFIID riid, void** object);

// Test hooks. How creation goes: a failure result makes OleCreate fail with
// it; without IWebBrowser2 the control answers only IUnknown and IOleObject.
struct WebBrowserCreation
{
    HRESULT result = S_OK;
    bool offersWebBrowser2 = true;
};
void SetWebBrowserCreation(const WebBrowserCreation& creation);
// Hands what every control is asked from now on to `recorder`; null removes
// it. The recorder is not owned and must outlive its installation.
void SetWebBrowserRecorder(WebBrowserRecorder* recorder);
