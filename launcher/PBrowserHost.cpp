/*
 * Runs a web-browser control inside a given window and shows the splash page in it. Embed drives
 * the whole sequence: close the old browser, create a new one, show it in place, then navigate it
 * through IWebBrowser2. Meanwhile the control calls back into the site and frame members, which
 * read the window from the host. m_browser owns one reference and is null while no browser is
 * held.
 */
#include "launcher/PBrowserHost.h"

#include "launcher/WebPages.h"
#include "platform/ui/Dialogs.h"

#include <string>
#include <vector>

CPBrowserHost* g_BrowserHost = nullptr;

namespace
{

// The address as a VT_BSTR variant, converted from the narrow string.
VARIANT AddressVariant(const std::string& address)
{
    // Room for one wide character per byte and the terminator, which the length of -1 causes to be
    // converted too.
    std::vector<WCHAR> wide(address.size() + 1, 0);
    MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, address.c_str(), -1, wide.data(),
                        static_cast<int>(wide.size()));
    VARIANT variant;
    VariantInit(&variant);
    variant.vt = VT_BSTR;
    // The string is a fresh allocation, so whoever receives the variant must clear it.
    variant.bstrVal = SysAllocString(wide.data());
    return variant;
}

VARIANT EmptyVariant()
{
    VARIANT variant;
    VariantInit(&variant);
    return variant;
}

} // namespace

// The members only bind the reference to the host, so passing it before construction is complete
// does no harm.
CPBrowserHost::CPBrowserHost() : m_clientSite(*this), m_inPlaceSite(*this), m_inPlaceFrame(*this) {}

CPBrowserHost::~CPBrowserHost()
{
    CloseBrowser();
}

LONG CPBrowserHost::AddRef()
{
    return ++m_references;
}

LONG CPBrowserHost::Release()
{
    if (--m_references > 0)
        return m_references;
    // No member may be touched after this, hence the literal 0.
    delete this;
    return 0;
}

int CPBrowserHost::OnMessage(int kind, std::intptr_t, std::intptr_t, std::intptr_t)
{
    if (kind == 2)
    {
        CloseBrowser();
        PostQuitMessage(0);
        return 1;
    }
    if (kind == 1)
    {
        Embed(nullptr);
        return 1;
    }
    return 0;
}

void CPBrowserHost::Embed(HWND window)
{
    CloseBrowser();
    // Set before creation, because the sites hand this window to the control when it asks. It
    // stays set if creation fails.
    m_window = window;
    if (!CreateBrowser())
        return;
    m_browser->SetHostNames(u"Web Host", u"Web View");
    OleSetContainedObject(m_browser, TRUE);
    RECT area{};
    GetClientRect(m_window, &area);
    m_browser->DoVerb(OLEIVERB_SHOW, nullptr, &m_clientSite, -1, m_window, &area);
    IWebBrowser2* webBrowser = nullptr;
    if (FAILED(
            m_browser->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&webBrowser))) ||
        webBrowser == nullptr)
        return;
    Navigate(*webBrowser, area);
    // Gives back the reference added by QueryInterface; m_browser keeps the control alive.
    webBrowser->Release();
}

void CPBrowserHost::CloseBrowser()
{
    if (m_browser == nullptr)
        return;
    // Closed before the reference is given up, then set to null, so a repeated call or the
    // destructor does nothing more.
    m_browser->Close(OLECLOSE_NOSAVE);
    m_browser->Release();
    m_browser = nullptr;
}

bool CPBrowserHost::CreateBrowser()
{
    void* created = nullptr;
    if (FAILED(OleCreate(CLSID_WebBrowser, IID_IOleObject, OLERENDER_DRAW, nullptr, &m_clientSite,
                         &m_storage, &created)))
        return false;
    m_browser = static_cast<IOleObject*>(created);
    return m_browser != nullptr;
}

void CPBrowserHost::Navigate(IWebBrowser2& webBrowser, const RECT& area)
{
    VARIANT address = AddressVariant(SplashPageAddress());
    webBrowser.put_Left(0);
    webBrowser.put_Top(0);
    // A client rectangle starts at (0, 0), so its right and bottom are the width and height.
    webBrowser.put_Width(area.right);
    webBrowser.put_Height(area.bottom);
    VARIANT flags = EmptyVariant();
    VARIANT targetFrame = EmptyVariant();
    VARIANT postData = EmptyVariant();
    VARIANT headers = EmptyVariant();
    webBrowser.Navigate2(&address, &flags, &targetFrame, &postData, &headers);
    // Only the address owns memory; the four empty variants need no clearing.
    VariantClear(&address);
}
