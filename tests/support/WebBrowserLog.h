#pragma once
// Keeps a record of each web-browser control it is told of, in the order the
// controls were first heard of. A control created before the log was
// installed gets its record at its first event after that. Install it with
// SetWebBrowserRecorder and remove it before it ends.

#include "platform/ole/WebBrowserRecorder.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

struct WebBrowserRecord
{
    std::u16string containerApp;
    std::u16string containerObject;
    std::vector<LONG> verbs;
    HWND verbParent = nullptr;
    RECT verbPosition;          // the last position given with a verb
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

class WebBrowserLog final : public WebBrowserRecorder
{
public:
    void OnCreated(const IUnknown* control) override;
    void OnHostNames(const IUnknown* control, const std::u16string& containerApp,
                     const std::u16string& containerObject) override;
    void OnVerb(const IUnknown* control, LONG verb, HWND parent, LPCRECT position) override;
    void OnShown(const IUnknown* control, HWND siteWindow, const RECT& sitePosition,
                 bool shownNatively) override;
    void OnPlacement(const IUnknown* control, WebBrowserPlacement placement, LONG value) override;
    void OnNavigate(const IUnknown* control, const std::string& address, bool accepted) override;
    void OnClose(const IUnknown* control, DWORD saveOption) override;
    void OnDestroyed(const IUnknown* control) override;

    const std::vector<WebBrowserRecord>& Records() const { return m_records; }

private:
    WebBrowserRecord& RecordOf(const IUnknown* control);
    WebBrowserRecord& StartRecord(const IUnknown* control);

    std::vector<WebBrowserRecord> m_records;
    // The record of each control not yet destroyed.
    std::map<const IUnknown*, std::size_t> m_living;
};
