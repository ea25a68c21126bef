#pragma once
// A WebKit2GTK view placed inside a dialog's native window. The page is web
// content only: http and https, no file access, no downloads, no new windows.

#include "platform/win32/Win32Types.h"

#include <memory>
#include <string>

// True for http:// and https:// addresses (any case of the scheme).
bool IsWebPageAddress(const std::string& address);

class CWebView
{
public:
    // A view shown in `host` at `area` (host client coordinates); null when
    // the host has no native window, as with the headless backend.
    static std::unique_ptr<CWebView> CreateIn(HWND host, const RECT& area);
    ~CWebView();
    CWebView(const CWebView&) = delete;
    CWebView& operator=(const CWebView&) = delete;

    void Load(const std::string& address);

private:
    explicit CWebView(void* widget);

    void* m_widget;
};
