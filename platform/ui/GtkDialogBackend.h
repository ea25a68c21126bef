#pragma once
// Dialogs as real GTK 3 windows. The client area is a GtkFixed holding one
// widget per control at its template position; a radio button is paired
// with a hidden radio button of its own so that it can show "unchecked"
// without a partner being checked. User input comes back to the dialog
// manager as clicks, close requests and the Escape and Enter commands; Tab
// walks the dialog's tab stops in template order.

#include "platform/ui/DialogBackend.h"

#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <string>

class GtkDialogBackend : public DialogBackend
{
public:
    // Null when no display is available or GTK cannot start. GTK is kept
    // from changing the locale: numbers stay in the "C" format.
    static std::unique_ptr<GtkDialogBackend> TryCreate();
    ~GtkDialogBackend() override;

    void Create(Window& dialog) override;
    void RunModal(Window& dialog, Window* focus) override;
    void EndModal(Window& dialog) override;
    void Destroy(Window& dialog) override;
    void Refresh(Window& window) override;
    void MessagesPosted() override;
    ScreenSize Screen() override;
    int ShowMessageBox(Window* owner, const std::string& text, const std::string& caption,
                       UINT type) override;
    bool AttachNativeChild(Window& host, void* widget, const RECT& area) override;

private:
    struct NativeDialog
    {
        GtkWidget* window = nullptr;
        GtkWidget* client = nullptr;
        RECT appliedBounds{};
        std::map<const Window*, GtkWidget*> radioPartners;
    };

    GtkDialogBackend();
    GtkWidget* CreateWindowFor(Window& dialog);
    GtkWidget* CreateControl(Window& control, NativeDialog& native);
    void RefreshDialog(Window& dialog, NativeDialog& native);
    void RefreshControl(Window& control, NativeDialog& native);
    void ShowCheckState(Window& control, NativeDialog& native);
    std::string FontClass(const std::string& fontName, int pointSize);
    void Connect(GtkWidget* widget, Window& window);
    void MoveFocus(Window& dialog, bool previous);
    void TakeFrameFromScreen(Window& dialog, NativeDialog& native);

    static void OnClicked(GtkWidget* widget, gpointer backend);
    static gboolean OnDelete(GtkWidget* widget, GdkEvent* event, gpointer backend);
    static gboolean OnKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer backend);
    static gboolean OnConfigure(GtkWidget* widget, GdkEventConfigure* event, gpointer backend);
    static gboolean DispatchIdle(gpointer backend);
    static gboolean DrawBlack(GtkWidget* widget, cairo_t* cairo, gpointer unused);

    GtkCssProvider* m_css = nullptr;
    std::string m_cssText;
    std::map<std::string, std::string> m_fontClasses;
    std::map<const Window*, NativeDialog> m_dialogs;
    bool m_refreshing = false;
    guint m_dispatchSource = 0;
};
