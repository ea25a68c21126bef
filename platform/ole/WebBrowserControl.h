#pragma once
// The web-browser control that OleCreate makes for CLSID_WebBrowser: an
// IOleObject and IWebBrowser2 whose page is a WebKit2GTK view placed in the
// host window. Only http and https addresses are loaded. Every control keeps
// a record of what it was asked, which tests read; with no native host window
// (the headless backend) the record is all there is.

#include "platform/ole/Ole.h"

#include <string>
#include <vector>

struct WebBrowserRecord
{
    std::u16string containerApp;
    std::u16string containerObject;
    std::vector<LONG> verbs;
    HWND verbParent = nullptr;
    RECT verbPosition;
    HWND siteWindow = nullptr;  // from the in-place site's GetWindow
    RECT sitePosition;          // from the in-place site's GetWindowContext
    bool shownNatively = false; // a web view was placed in the host window
    LONG left = 0;
    LONG top = 0;
    LONG width = 0;
    LONG height = 0;
    std::vector<std::string> navigations; // every address asked for, loaded or not
    std::string loadedAddress;            // the last address accepted for loading
    bool closed = false;
    DWORD closeOption = 0;
    bool destroyed = false; // the last reference was released
};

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
// The records of every control created since the last clear, oldest first.
std::vector<WebBrowserRecord> RecordedWebBrowsers();
void ClearRecordedWebBrowsers();
