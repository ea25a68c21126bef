/*
 * Implements a reference-counted browser control that reports what it is asked to an installed
 * recorder and shows its page in a CWebView. CreateWebBrowserControl reads the global creation
 * settings, builds the control and hands out the queried interface. Navigate2 and DoVerb may come
 * in either order: an accepted address is remembered and goes to the view if there is one, and a
 * view made later loads the remembered address. The creation settings and the recorder are plain
 * globals shared by all controls.
 */
#include "platform/ole/WebBrowserControl.h"

#include "platform/ole/WebView.h"
#include "platform/win32/Utf16Text.h"

#include <memory>
#include <string>
#include <utility>

namespace
{

WebBrowserCreation g_creation;
WebBrowserRecorder* g_recorder = nullptr;

std::u16string WideOrEmpty(LPCOLESTR text)
{
    return text ? std::u16string(text) : std::u16string();
}

bool ShowsTheObject(LONG verb)
{
    return verb == OLEIVERB_SHOW || verb == OLEIVERB_PRIMARY || verb == OLEIVERB_INPLACEACTIVATE;
}

class CWebBrowserControl final : public IOleObject, public IWebBrowser2
{
public:
    explicit CWebBrowserControl(bool offersWebBrowser2) : m_offersWebBrowser2(offersWebBrowser2)
    {
        Report(&WebBrowserRecorder::OnCreated);
    }
    // The report comes while the view still exists; m_view is destroyed after this body.
    ~CWebBrowserControl() { Report(&WebBrowserRecorder::OnDestroyed); }

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (object == nullptr)
            return E_POINTER;
        *object = InterfaceFor(riid);
        // A refused query leaves null in `*object` and the reference count unchanged.
        if (*object == nullptr)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        // The count is copied to a local because no member may be read after `delete this`.
        const ULONG remaining = --m_references;
        if (remaining == 0)
            delete this;
        return remaining;
    }

    HRESULT SetHostNames(LPCOLESTR containerApp, LPCOLESTR containerObject) override
    {
        Report(&WebBrowserRecorder::OnHostNames, WideOrEmpty(containerApp),
               WideOrEmpty(containerObject));
        return S_OK;
    }
    HRESULT Close(DWORD saveOption) override
    {
        Report(&WebBrowserRecorder::OnClose, saveOption);
        // Only the view goes. The address stays, so a later show verb can build a new view and
        // load it again.
        m_view.reset();
        return S_OK;
    }
    HRESULT DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent,
                   LPCRECT position) override
    {
        // Reported before the check, so the recorder also hears of verbs that are refused.
        Report(&WebBrowserRecorder::OnVerb, verb, parent, position);
        if (!ShowsTheObject(verb))
            return E_NOTIMPL;
        return ActivateInPlace(site);
    }

    // The four placement setters only report their value; the view's area comes from the in-place
    // site in ActivateWith.
    HRESULT put_Left(LONG left) override
    {
        Report(&WebBrowserRecorder::OnPlacement, WebBrowserPlacement::Left, left);
        return S_OK;
    }
    HRESULT put_Top(LONG top) override
    {
        Report(&WebBrowserRecorder::OnPlacement, WebBrowserPlacement::Top, top);
        return S_OK;
    }
    HRESULT put_Width(LONG width) override
    {
        Report(&WebBrowserRecorder::OnPlacement, WebBrowserPlacement::Width, width);
        return S_OK;
    }
    HRESULT put_Height(LONG height) override
    {
        Report(&WebBrowserRecorder::OnPlacement, WebBrowserPlacement::Height, height);
        return S_OK;
    }
    HRESULT Navigate2(VARIANT* url, VARIANT*, VARIANT*, VARIANT*, VARIANT*) override
    {
        // A malformed argument is turned away before anything is reported, unlike an address that
        // fails the check below.
        if (url == nullptr || url->vt != VT_BSTR || url->bstrVal == nullptr)
            return E_INVALIDARG;
        const std::string address =
            Utf16ToUtf8(url->bstrVal, UnpairedSurrogate::Replace).value_or(std::string());
        const bool accepted = IsWebPageAddress(address);
        Report(&WebBrowserRecorder::OnNavigate, address, accepted);
        if (!accepted)
            return E_INVALIDARG;
        // Reached only by accepted addresses, so a refused one leaves the previous address and
        // page in place.
        m_loadedAddress = address;
        if (m_view)
            m_view->Load(address);
        return S_OK;
    }

private:
    void* InterfaceFor(REFIID riid)
    {
        // Both bases derive from IUnknown, so a plain cast would be ambiguous. Going through
        // IOleObject each time gives the control one IUnknown identity, the same pointer that
        // Report hands to the recorder.
        if (riid == IID_IUnknown || riid == IID_IOleObject)
            return static_cast<IOleObject*>(this);
        if (riid == IID_IWebBrowser2 && m_offersWebBrowser2)
            return static_cast<IWebBrowser2*>(this);
        return nullptr;
    }

    HRESULT ActivateInPlace(IOleClientSite* site)
    {
        if (site == nullptr)
            return E_INVALIDARG;
        IOleInPlaceSite* inPlaceSite = nullptr;
        if (FAILED(site->QueryInterface(IID_IOleInPlaceSite,
                                        reinterpret_cast<void**>(&inPlaceSite))) ||
            inPlaceSite == nullptr)
            return E_NOINTERFACE;
        const HRESULT result = ActivateWith(*inPlaceSite);
        // The reference from QueryInterface is given back whether or not activation succeeded.
        inPlaceSite->Release();
        return result;
    }

    HRESULT ActivateWith(IOleInPlaceSite& site)
    {
        // Compared with S_OK because S_FALSE, a site's way of declining, is a success code that
        // FAILED would let through.
        if (site.CanInPlaceActivate() != S_OK)
            return E_FAIL;
        site.OnInPlaceActivate();
        HWND siteWindow = nullptr;
        site.GetWindow(&siteWindow);
        RECT sitePosition;
        RECT clip;
        IOleInPlaceFrame* frame = nullptr;
        IOleInPlaceUIWindow* document = nullptr;
        OLEINPLACEFRAMEINFO frameInfo;
        // The size must be set before the call, as it tells the site which layout it is filling.
        frameInfo.cb = sizeof frameInfo;
        site.GetWindowContext(&frame, &document, &sitePosition, &clip, &frameInfo);
        // GetWindowContext hands over a reference to each object; neither is used here, and either
        // may be null.
        ReleaseIfSet(frame);
        ReleaseIfSet(document);
        Show(siteWindow, sitePosition);
        return S_OK;
    }

    static void ReleaseIfSet(IUnknown* object)
    {
        if (object != nullptr)
            object->Release();
    }

    void Show(HWND siteWindow, const RECT& sitePosition)
    {
        // An existing view is kept on a repeated activation. If none could be made, m_view stays
        // null and the next activation tries again.
        if (!m_view)
            m_view = CWebView::CreateIn(siteWindow, sitePosition);
        Report(&WebBrowserRecorder::OnShown, siteWindow, sitePosition, m_view != nullptr);
        // Catches up with a Navigate2 that came before there was a view.
        if (m_view && !m_loadedAddress.empty())
            m_view->Load(m_loadedAddress);
    }

    // Tells the installed recorder, if any, of an event of this control.
    template <typename... Parameters, typename... Arguments>
    void Report(void (WebBrowserRecorder::*event)(const IUnknown*, Parameters...),
                Arguments&&... arguments)
    {
        if (g_recorder != nullptr)
            (g_recorder->*event)(static_cast<IOleObject*>(this),
                                 std::forward<Arguments>(arguments)...);
    }

    bool m_offersWebBrowser2;
    std::string m_loadedAddress; // the last address accepted for loading
    ULONG m_references = 0;
    std::unique_ptr<CWebView> m_view;
};

} // namespace

HRESULT CreateWebBrowserControl(REFIID riid, void** object)
{
    *object = nullptr;
    // No control is built on this path, so the recorder hears nothing.
    if (FAILED(g_creation.result))
        return g_creation.result;
    auto* control = new CWebBrowserControl(g_creation.offersWebBrowser2);
    // This temporary reference guards the query. On success the count goes 1, 2, 1 and the caller
    // owns the last one; on failure it goes 1, 0 and Release deletes the control.
    control->AddRef();
    const HRESULT result = control->QueryInterface(riid, object);
    control->Release();
    return result;
}

void SetWebBrowserCreation(const WebBrowserCreation& creation)
{
    g_creation = creation;
}

void SetWebBrowserRecorder(WebBrowserRecorder* recorder)
{
    g_recorder = recorder;
}
