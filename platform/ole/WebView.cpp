/*
 * Builds WebKit views restricted to web pages and ties their lifetime to CWebView. CreateIn makes
 * the widget with the shared context, its own settings and the signal handlers, then attaches it
 * to the host's native window. Every page load is screened twice by the same address rule: Load
 * checks what the program asks for, and DecidePolicy checks where the page itself tries to go.
 */
#include "platform/ole/WebView.h"

#include "platform/ui/WindowBackend.h"
#include "platform/win32/WebAddress.h"

#include <webkit2/webkit2.h>

namespace
{

void CancelDownload(WebKitWebContext*, WebKitDownload* download, gpointer)
{
    webkit_download_cancel(download);
}

// One ephemeral context for every view: nothing of the pages is kept on disk.
WebKitWebContext* SharedContext()
{
    // Built once, on the first view, and kept for the life of the process.
    static WebKitWebContext* const context = []
    {
        WebKitWebContext* created = webkit_web_context_new_ephemeral();
        webkit_web_context_set_sandbox_enabled(created, TRUE);
        g_signal_connect(created, "download-started", G_CALLBACK(CancelDownload), nullptr);
        return created;
    }();
    return context;
}

WebKitSettings* PageSettings()
{
    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
    webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    return settings;
}

bool LeadsToWebPage(WebKitPolicyDecision* decision)
{
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const gchar* address = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    return address != nullptr && IsWebPageAddress(address);
}

bool IsAllowed(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type)
{
    switch (type)
    {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
        return LeadsToWebPage(decision);
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
        return webkit_response_policy_decision_is_mime_type_supported(
            WEBKIT_RESPONSE_POLICY_DECISION(decision));
    // Requests for a new window end here and are refused, as is any decision type not named above.
    default:
        return false;
    }
}

gboolean DecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                      gpointer)
{
    // FALSE leaves the decision to WebKit's default handling, which goes ahead; TRUE says it was
    // settled here, so it must be ignored first.
    if (IsAllowed(decision, type))
        return FALSE;
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

gboolean RefuseContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                           gpointer)
{
    // TRUE tells WebKit the event is handled, so no menu appears.
    return TRUE;
}

GtkWidget* NewPageView()
{
    WebKitSettings* settings = PageSettings();
    GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", SharedContext(),
                                              "settings", settings, nullptr));
    // The view holds its own reference to the settings, so the local one can go.
    g_object_unref(settings);
    // A new widget's reference is floating. Sinking it makes it ours, to be dropped by CreateIn on
    // failure or by the destructor.
    g_object_ref_sink(view);
    g_signal_connect(view, "decide-policy", G_CALLBACK(DecidePolicy), nullptr);
    g_signal_connect(view, "context-menu", G_CALLBACK(RefuseContextMenu), nullptr);
    return view;
}

} // namespace

bool IsWebPageAddress(const std::string& address)
{
    return HasWebScheme(address);
}

std::unique_ptr<CWebView> CWebView::CreateIn(HWND host, const RECT& area)
{
    if (GetNativeWindow(host) == nullptr)
        return nullptr;
    GtkWidget* view = NewPageView();
    // The rectangle's edges become a size: left 10 and right 310 give a width of 300.
    if (!AttachNativeChild(host, view, area.left, area.top, area.right - area.left,
                           area.bottom - area.top))
    {
        g_object_unref(view);
        return nullptr;
    }
    gtk_widget_show(view);
    return std::unique_ptr<CWebView>(new CWebView(view));
}

CWebView::CWebView(void* widget) : m_widget(widget) {}

CWebView::~CWebView()
{
    GtkWidget* view = GTK_WIDGET(m_widget);
    // Destroying detaches the widget from its parent; our own reference keeps the pointer valid
    // until the unref that follows.
    gtk_widget_destroy(view);
    g_object_unref(view);
}

void CWebView::Load(const std::string& address)
{
    // Any other address is silently ignored and the current page stays.
    if (IsWebPageAddress(address))
        webkit_web_view_load_uri(WEBKIT_WEB_VIEW(m_widget), address.c_str());
}
