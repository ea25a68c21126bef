/*
 * Shows dialogs as GTK 3 windows and turns GTK signals into calls on the DialogManager. Create
 * builds the widgets for a dialog, RunModal shows them and runs the main loop until the dialog has
 * ended, and Destroy takes them down. The Window objects hold the state: Refresh copies it to the
 * widgets, and clicks, keys and close requests go back through the manager. Widgets and Windows
 * find each other through a handle stored on the widget and a native pointer stored in the Window.
 * Posted messages are delivered from an idle source, so nested main loops deliver them too.
 */
#include "platform/ui/GtkDialogBackend.h"

#include "platform/ui/DialogManager.h"

#include <cstdlib>

namespace
{

// Name of the object data under which Connect stores a Window's handle on its widget and WindowOf
// reads it back.
constexpr const char* kHandleKey = "win32-hwnd";

// Layout rules that let controls take their template sizes.
constexpr const char* kBaseCss = R"css(
.win32-dialog button { padding: 0 4px; min-height: 0; min-width: 0; }
.win32-dialog button.win32-flat {
    border: 1px solid #505050; border-radius: 0; box-shadow: none;
    background-image: none; background-color: #e4e4e4;
}
.win32-dialog button.win32-flat:hover { background-color: #f0f0f0; }
.win32-dialog button.win32-flat:active { background-color: #c8c8c8; }
.win32-dialog checkbutton, .win32-dialog radiobutton { padding: 0; min-height: 0; }
.win32-dialog checkbutton check, .win32-dialog radiobutton radio { margin: 0 3px 0 0; }
.win32-dialog checkbutton label, .win32-dialog radiobutton label { margin: 0; }
.win32-dialog frame > border { border-radius: 0; }
frame.win32-border > border { border: 1px solid #000000; border-radius: 0; }
)css";

// Looks at the environment before GTK is touched. A variable that is set but empty counts as no
// display.
bool HasDisplay()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

// Object data is null for a widget that Connect never saw, such as the label inside a button, so
// callers test the result for null.
Window* WindowOf(GtkWidget* widget)
{
    return Window::FromHandle(static_cast<HWND>(g_object_get_data(G_OBJECT(widget), kHandleKey)));
}

GtkWidget* NativeOf(const Window& window)
{
    return static_cast<GtkWidget*>(window.NativeWidget());
}

// WS_CAPTION is two bits, one of them WS_BORDER, so both must be set. A style with only WS_BORDER
// gives 0x00800000, which is not 0x00C00000, and the dialog has no caption.
bool HasCaption(const Window& dialog)
{
    return (dialog.Style() & WS_CAPTION) == WS_CAPTION;
}

// Captions are ruled out first because WS_CAPTION contains the WS_BORDER bit; otherwise a
// captioned dialog would get a second border inside its frame.
bool HasOwnBorder(const Window& dialog)
{
    return !HasCaption(dialog) && (dialog.Style() & WS_BORDER) != 0;
}

// Static types are numbers within the mask, not separate flags: SS_LEFTNOWORDWRAP (0xC) also
// contains the bit of SS_BLACKRECT (0x4), so a plain bit test would paint such a label black.
bool IsBlackRect(const Window& control)
{
    return control.Kind() == ControlKind::Static && (control.Style() & SS_TYPEMASK) == SS_BLACKRECT;
}

// Font families may only hold plain name characters inside the CSS text.
std::string CssFamily(const std::string& fontName)
{
    std::string family;
    for (char c : fontName)
    {
        // Quotes, braces, semicolons and non-ASCII bytes are dropped, since they could end the
        // quoted family name or the rule around it. "MS Sans Serif" passes unchanged.
        if (g_ascii_isalnum(c) || c == ' ' || c == '-' || c == '_')
            family += c;
    }
    return family;
}

GtkLabel* LabelOf(GtkWidget* widget)
{
    if (GTK_IS_LABEL(widget))
        return GTK_LABEL(widget);
    // A frame is also a GtkBin, but its child is its content and not its caption, so it must be
    // tested before the general case. A frame without a caption leads to null.
    if (GTK_IS_FRAME(widget))
        widget = gtk_frame_get_label_widget(GTK_FRAME(widget));
    else if (GTK_IS_BIN(widget))
        widget = gtk_bin_get_child(GTK_BIN(widget));
    return widget != nullptr && GTK_IS_LABEL(widget) ? GTK_LABEL(widget) : nullptr;
}

// Runs after each text change, because setting the text of a button or frame can replace the label
// inside it and lose the earlier settings.
void StyleLabel(const Window& control, GtkWidget* widget)
{
    GtkLabel* label = LabelOf(widget);
    if (label == nullptr)
        return;
    PangoAttrList* attributes = pango_attr_list_new();
    if (control.Bold())
        pango_attr_list_insert(attributes, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
    // The new list replaces the old one, so a control that is not bold gets an empty list. The
    // label holds its own reference, and ours is released next.
    gtk_label_set_attributes(label, attributes);
    pango_attr_list_unref(attributes);
    if (control.Kind() == ControlKind::GroupBox)
        return;
    // The template decides the width: a label asks for no more than that.
    gtk_label_set_max_width_chars(label, 1);
    // Static text keeps the wrapping and alignment that CreateStatic gave it; the ellipsis below
    // is for button captions.
    if (control.Kind() == ControlKind::Static)
        return;
    gtk_label_set_ellipsize(label, PANGO_ELLIPSIZE_END);
    // Check boxes and radio buttons have their text next to the mark; push buttons keep GTK's
    // centred caption.
    if (control.Kind() != ControlKind::PushButton)
        gtk_label_set_xalign(label, 0.0f);
}

// Check and radio buttons are GtkButtons too and take the middle branch. An empty group box
// caption is passed as null, which removes the label and closes the gap in the frame. A black
// rectangle matches no branch and has no label, so it passes through unchanged.
void ShowText(const Window& control, GtkWidget* widget)
{
    if (GTK_IS_FRAME(widget))
        gtk_frame_set_label(GTK_FRAME(widget),
                            control.Text().empty() ? nullptr : control.Text().c_str());
    else if (GTK_IS_BUTTON(widget))
        gtk_button_set_label(GTK_BUTTON(widget), control.Text().c_str());
    else if (GTK_IS_LABEL(widget))
        gtk_label_set_text(GTK_LABEL(widget), control.Text().c_str());
    StyleLabel(control, widget);
}

GtkWidget* CreateStatic(const Window& control)
{
    if (IsBlackRect(control))
        return gtk_drawing_area_new();
    GtkWidget* label = gtk_label_new(nullptr);
    gtk_label_set_line_wrap(GTK_LABEL(label), (control.Style() & SS_TYPEMASK) != SS_LEFTNOWORDWRAP);
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    gtk_label_set_yalign(GTK_LABEL(label), 0.0f);
    return label;
}

// Widgets start without text; RefreshControl fills it in later. Each radio button starts a GTK
// group of its own, so GTK does not uncheck its neighbours: which button of a group is checked is
// kept in the Windows.
GtkWidget* CreateWidget(const Window& control)
{
    switch (control.Kind())
    {
    case ControlKind::PushButton:
        return gtk_button_new_with_label("");
    case ControlKind::CheckBox:
        return gtk_check_button_new_with_label("");
    case ControlKind::RadioButton:
        return gtk_radio_button_new_with_label(nullptr, "");
    case ControlKind::GroupBox:
        return gtk_frame_new("");
    case ControlKind::Static:
        return CreateStatic(control);
    }
    return nullptr;
}

GtkMessageType MessageTypeOf(UINT type)
{
    // The icon bits are compared as one number, since MB_ICONEXCLAMATION (0x30) contains the bit
    // of MB_ICONERROR (0x10).
    switch (type & MB_ICONMASK)
    {
    case MB_ICONERROR:
        return GTK_MESSAGE_ERROR;
    case MB_ICONEXCLAMATION:
        return GTK_MESSAGE_WARNING;
    case MB_ICONINFORMATION:
        return GTK_MESSAGE_INFO;
    default:
        return GTK_MESSAGE_OTHER;
    }
}

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

// Gives null when there is no display or GTK cannot start, so the caller can choose another
// backend. gtk_init_check reports failure, where gtk_init would end the program.
std::unique_ptr<GtkDialogBackend> GtkDialogBackend::TryCreate()
{
    if (!HasDisplay())
        return nullptr;
    // Must come before GTK starts, or GTK would set the program's locale from the environment and
    // could change how the C library reads and writes numbers.
    gtk_disable_setlocale();
    if (!gtk_init_check(nullptr, nullptr))
        return nullptr;
    return std::unique_ptr<GtkDialogBackend>(new GtkDialogBackend());
}

// Needs the default screen, so it may run only after GTK has started, as TryCreate ensures. The
// provider applies to the whole screen; the rules reach only widgets that carry our style classes
// or lie inside them.
GtkDialogBackend::GtkDialogBackend() : m_css(gtk_css_provider_new()), m_cssText(kBaseCss)
{
    gtk_css_provider_load_from_data(m_css, m_cssText.c_str(), -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(m_css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

GtkDialogBackend::~GtkDialogBackend()
{
    // A pending idle source holds a pointer to this object and would otherwise call it after its
    // end.
    if (m_dispatchSource != 0)
        g_source_remove(m_dispatchSource);
    g_object_unref(m_css);
}

// One style class per template font. Narrow look-alikes come first: the
// classic dialog fonts are narrower than the usual Linux sans fonts, and an
// unknown family would otherwise fall to the default sans at once.
std::string GtkDialogBackend::FontClass(const std::string& fontName, int pointSize)
{
    // The cleaned name is the key, so font names that differ only in dropped characters share one
    // class.
    const std::string key = CssFamily(fontName) + "/" + std::to_string(pointSize);
    const auto found = m_fontClasses.find(key);
    if (found != m_fontClasses.end())
        return found->second;
    // The number is the map's size before the insertion: the first font gets win32-font-0, the
    // next win32-font-1. Inserting first would shift it.
    const std::string name = "win32-font-" + std::to_string(m_fontClasses.size());
    m_fontClasses[key] = name;
    m_cssText += "." + name +
                 " { font-family: \"DejaVu Sans Condensed\", \"Liberation Sans Narrow\", \"" +
                 CssFamily(fontName) + "\", \"Liberation Sans\", sans-serif; font-size: " +
                 std::to_string(pointSize > 0 ? pointSize : 8) + "pt; }\n";
    // Loading replaces what the provider held, so the full text, with the base rules and the
    // earlier fonts, is loaded again each time.
    gtk_css_provider_load_from_data(m_css, m_cssText.c_str(), -1, nullptr);
    return name;
}

void GtkDialogBackend::Connect(GtkWidget* widget, Window& window)
{
    g_object_set_data(G_OBJECT(widget), kHandleKey, window.Handle());
}

// Builds the top-level window but leaves it hidden until RunModal. As it is not resizable by the
// user, its size follows the size request of the client area.
GtkWidget* GtkDialogBackend::CreateWindowFor(Window& dialog)
{
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    Connect(window, dialog);
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    gtk_window_set_decorated(GTK_WINDOW(window), HasCaption(dialog) ? TRUE : FALSE);
    GtkStyleContext* style = gtk_widget_get_style_context(window);
    gtk_style_context_add_class(style, "win32-dialog");
    gtk_style_context_add_class(style,
                                FontClass(dialog.FontName(), dialog.FontPointSize()).c_str());
    if (!dialog.IconPath().empty())
        gtk_window_set_icon_from_file(GTK_WINDOW(window), dialog.IconPath().c_str(), nullptr);
    g_signal_connect(window, "delete-event", G_CALLBACK(OnDelete), this);
    g_signal_connect(window, "key-press-event", G_CALLBACK(OnKeyPress), this);
    g_signal_connect(window, "configure-event", G_CALLBACK(OnConfigure), this);
    return window;
}

// Builds the widgets in an order that later steps rely on: the map entry first, then the window
// and client area, then the controls, and only then the refreshes, which need the native pointers
// to be set.
void GtkDialogBackend::Create(Window& dialog)
{
    NativeDialog& native = m_dialogs[&dialog];
    native.window = CreateWindowFor(dialog);
    native.client = gtk_fixed_new();
    gtk_widget_show(native.client);
    // The border is a frame between the window and the client area, so control positions still
    // count from inside it.
    if (HasOwnBorder(dialog))
    {
        GtkWidget* border = gtk_frame_new(nullptr);
        gtk_style_context_add_class(gtk_widget_get_style_context(border), "win32-border");
        gtk_container_add(GTK_CONTAINER(border), native.client);
        gtk_widget_show(border);
        gtk_container_add(GTK_CONTAINER(native.window), border);
    }
    else
    {
        gtk_container_add(GTK_CONTAINER(native.window), native.client);
    }
    dialog.SetNativeWidget(native.window);
    // Group boxes go in first, so that the controls they hold lie above them.
    for (const bool groupBoxes : {true, false})
    {
        for (const std::unique_ptr<Window>& control : dialog.Controls())
        {
            if ((control->Kind() == ControlKind::GroupBox) == groupBoxes)
                control->SetNativeWidget(CreateControl(*control, native));
        }
    }
    RefreshDialog(dialog, native);
    for (const std::unique_ptr<Window>& control : dialog.Controls())
        RefreshControl(*control, native);
}

// Makes one widget, wires its signals and places it. Controls held by a group box also go straight
// into the dialog's client area, at their own Bounds, and not into the frame widget.
GtkWidget* GtkDialogBackend::CreateControl(Window& control, NativeDialog& native)
{
    GtkWidget* widget = CreateWidget(control);
    Connect(widget, control);
    if (IsBlackRect(control))
        g_signal_connect(widget, "draw", G_CALLBACK(DrawBlack), nullptr);
    // This covers push buttons, check boxes and radio buttons, all of which derive from GtkButton.
    if (GTK_IS_BUTTON(widget))
        g_signal_connect(widget, "clicked", G_CALLBACK(OnClicked), this);
    if (control.Kind() == ControlKind::PushButton && (control.Style() & BS_FLAT) != 0)
        gtk_style_context_add_class(gtk_widget_get_style_context(widget), "win32-flat");
    if (!control.ToolTip().empty())
        gtk_widget_set_tooltip_text(widget, control.ToolTip().c_str());
    // GTK keeps one button of a radio group active and cannot simply switch it off. Each radio
    // button therefore gets a partner that is never shown; activating the partner unchecks the
    // visible one. As no container owns the partner, its floating reference is taken here and
    // given back in Destroy.
    if (control.Kind() == ControlKind::RadioButton)
    {
        GtkWidget* partner = gtk_radio_button_new_from_widget(GTK_RADIO_BUTTON(widget));
        native.radioPartners[&control] = GTK_WIDGET(g_object_ref_sink(partner));
    }
    gtk_fixed_put(GTK_FIXED(native.client), widget, control.Bounds().left, control.Bounds().top);
    return widget;
}

// Blocks until the dialog has ended and then only hides the window; the widgets live on until
// Destroy. With no focus control, the focus is cleared so that GTK does not keep one of its own
// choice.
void GtkDialogBackend::RunModal(Window& dialog, Window* focus)
{
    GtkWidget* window = NativeOf(dialog);
    gtk_widget_show(window);
    if (focus != nullptr)
        gtk_widget_grab_focus(NativeOf(*focus));
    else
        gtk_window_set_focus(GTK_WINDOW(window), nullptr);
    DialogManager& manager = DialogManager::Instance();
    while (!dialog.Ended())
    {
        manager.DispatchPosted();
        // Tested again because a message just delivered may have ended the dialog; the blocking
        // iteration would then wait for an event that might not come.
        if (!dialog.Ended())
            gtk_main_iteration_do(TRUE);
    }
    gtk_widget_hide(window);
}

void GtkDialogBackend::EndModal(Window&)
{
    // Wakes a main loop iteration that is blocked waiting for events, so that RunModal gets to
    // test Ended again.
    g_main_context_wakeup(nullptr);
}

// Any main loop dispatches posted messages, nested ones included.
void GtkDialogBackend::MessagesPosted()
{
    // One idle source serves all messages posted before it runs, so a second one is not added
    // while one is pending.
    if (m_dispatchSource == 0)
        m_dispatchSource = g_idle_add(DispatchIdle, this);
}

gboolean GtkDialogBackend::DispatchIdle(gpointer backend)
{
    // Cleared before the delivery, not after it: a dialog procedure may post again or start a
    // nested loop, and MessagesPosted must then be able to add a new source. Returning
    // G_SOURCE_REMOVE removes only the source that is running now.
    static_cast<GtkDialogBackend*>(backend)->m_dispatchSource = 0;
    DialogManager::Instance().DispatchPosted();
    return G_SOURCE_REMOVE;
}

// Does nothing for a dialog that has no widgets here. The native pointers of the controls are
// cleared before the window goes, since destroying it destroys the widgets inside it as well.
void GtkDialogBackend::Destroy(Window& dialog)
{
    const auto found = m_dialogs.find(&dialog);
    if (found == m_dialogs.end())
        return;
    for (const auto& [control, partner] : found->second.radioPartners)
    {
        // Destroying the partner takes it out of the radio group; the unref then gives up the
        // reference taken in CreateControl.
        gtk_widget_destroy(partner);
        g_object_unref(partner);
    }
    for (const std::unique_ptr<Window>& control : dialog.Controls())
        control->SetNativeWidget(nullptr);
    gtk_widget_destroy(found->second.window);
    dialog.SetNativeWidget(nullptr);
    m_dialogs.erase(found);
}

// A change to a window whose dialog has no widgets here is ignored; Create later shows the state
// as it is by then.
void GtkDialogBackend::Refresh(Window& window)
{
    const auto found = m_dialogs.find(&window.Dialog());
    if (found == m_dialogs.end())
        return;
    if (window.IsDialog())
        RefreshDialog(window, found->second);
    else
        RefreshControl(window, found->second);
}

void GtkDialogBackend::RefreshDialog(Window& dialog, NativeDialog& native)
{
    gtk_window_set_title(GTK_WINDOW(native.window), dialog.Text().c_str());
    // The window is moved and sized only when its bounds differ from those last applied or last
    // read from the screen. Without this test, a mere title change would ask the window manager to
    // move the window again.
    if (SameRect(native.appliedBounds, dialog.Bounds()))
        return;
    native.appliedBounds = dialog.Bounds();
    gtk_widget_set_size_request(native.client, dialog.ClientWidth(), dialog.ClientHeight());
    gtk_window_move(GTK_WINDOW(native.window), dialog.Bounds().left, dialog.Bounds().top);
}

// Applies the whole state of the control and not just what changed, so one method serves each kind
// of change.
void GtkDialogBackend::RefreshControl(Window& control, NativeDialog& native)
{
    GtkWidget* widget = NativeOf(control);
    const RECT& bounds = control.Bounds();
    ShowText(control, widget);
    gtk_fixed_move(GTK_FIXED(native.client), widget, bounds.left, bounds.top);
    gtk_widget_set_size_request(widget, bounds.right - bounds.left, bounds.bottom - bounds.top);
    gtk_widget_set_sensitive(widget, control.Enabled() ? TRUE : FALSE);
    gtk_widget_set_visible(widget, control.Visible() ? TRUE : FALSE);
    ShowCheckState(control, native);
}

void GtkDialogBackend::ShowCheckState(Window& control, NativeDialog& native)
{
    // Setting a toggle button active makes GTK emit "clicked" when its state changes. The flag
    // lets OnClicked tell this from a click by the user, which would change the check state again.
    m_refreshing = true;
    GtkWidget* widget = NativeOf(control);
    const UINT state = control.CheckState();
    if (control.Kind() == ControlKind::CheckBox)
    {
        // GTK has no third state, only a separate flag for drawing one: BST_INDETERMINATE sets
        // that flag and leaves the button inactive, while the other two states clear it.
        gtk_toggle_button_set_inconsistent(GTK_TOGGLE_BUTTON(widget),
                                           state == BST_INDETERMINATE ? TRUE : FALSE);
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget), state == BST_CHECKED);
    }
    if (control.Kind() == ControlKind::RadioButton)
    {
        // A checked button is activated itself; for an unchecked one its partner is activated, and
        // GTK switches the visible button off.
        GtkWidget* shown = state == BST_CHECKED ? widget : native.radioPartners[&control];
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(shown), TRUE);
    }
    m_refreshing = false;
}

ScreenSize GtkDialogBackend::Screen()
{
    GdkDisplay* display = gdk_display_get_default();
    // Not every display names a primary monitor; the first one then stands in, and without any
    // monitor a default ScreenSize is returned.
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (monitor == nullptr)
        monitor = gdk_display_get_monitor(display, 0);
    if (monitor == nullptr)
        return {};
    GdkRectangle geometry;
    gdk_monitor_get_geometry(monitor, &geometry);
    return {geometry.width, geometry.height};
}

// Shows the box in a nested main loop and returns when it is closed. OK is the only button, so
// IDOK is the result however the box was closed.
int GtkDialogBackend::ShowMessageBox(Window* owner, const std::string& text,
                                     const std::string& caption, UINT type)
{
    GtkWidget* parent = owner != nullptr ? NativeOf(owner->Dialog()) : nullptr;
    // A dialog that is still hidden cannot serve as parent, so the box is centred on the screen
    // instead.
    if (parent != nullptr && !gtk_widget_get_visible(parent))
        parent = nullptr;
    // The text goes through "%s" so that percent signs in it are not read as format codes.
    GtkWidget* box =
        gtk_message_dialog_new(parent != nullptr ? GTK_WINDOW(parent) : nullptr, GTK_DIALOG_MODAL,
                               MessageTypeOf(type), GTK_BUTTONS_OK, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(box), caption.c_str());
    if (parent == nullptr)
        gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
    return IDOK;
}

// Puts a foreign widget over a host window, with the area counted from the host's top left corner:
// a host at left 20 and an area starting at 5 give 25. The container takes over a floating
// reference, so the widget is destroyed with the dialog's window.
bool GtkDialogBackend::AttachNativeChild(Window& host, void* widget, const RECT& area)
{
    const auto found = m_dialogs.find(&host.Dialog());
    if (found == m_dialogs.end() || widget == nullptr)
        return false;
    GtkWidget* child = static_cast<GtkWidget*>(widget);
    gtk_fixed_put(GTK_FIXED(found->second.client), child, host.Bounds().left + area.left,
                  host.Bounds().top + area.top);
    gtk_widget_set_size_request(child, area.right - area.left, area.bottom - area.top);
    gtk_widget_show(child);
    return true;
}

// Follows the tab order of the template instead of GTK's own. If nothing is focused, or the
// focused widget has no handle, the search starts without a current control.
void GtkDialogBackend::MoveFocus(Window& dialog, bool previous)
{
    GtkWidget* focused = gtk_window_get_focus(GTK_WINDOW(NativeOf(dialog)));
    Window* from = focused != nullptr ? WindowOf(focused) : nullptr;
    Window* next = dialog.NextTabStop(from, previous);
    if (next != nullptr)
        gtk_widget_grab_focus(NativeOf(*next));
}

// The window manager decides where the window lands and how wide its frame
// is; the dialog's rectangle follows what is on the screen.
void GtkDialogBackend::TakeFrameFromScreen(Window& dialog, NativeDialog& native)
{
    GdkWindow* surface = gtk_widget_get_window(native.window);
    // A GtkWidget has no GdkWindow until it is realised, so there is nothing to measure before
    // then.
    if (surface == nullptr)
        return;
    GdkRectangle outer;
    gdk_window_get_frame_extents(surface, &outer);
    int clientX = 0;
    int clientY = 0;
    gdk_window_get_origin(surface, &clientX, &clientY);
    // Our own border is one pixel wide and lies inside the GdkWindow, so the client area starts
    // one pixel further in.
    if (HasOwnBorder(dialog))
    {
        ++clientX;
        ++clientY;
    }
    const RECT bounds{outer.x, outer.y, outer.x + outer.width, outer.y + outer.height};
    // Each side is the gap between the outer edge and the client area. With an outer rectangle
    // from (100, 100) to (410, 330), the client origin at (105, 125) and a client area of 300 by
    // 200, the frame is 5 left, 25 top, 5 right and 5 bottom.
    const RECT frame{clientX - bounds.left, clientY - bounds.top,
                     bounds.right - clientX - dialog.ClientWidth(),
                     bounds.bottom - clientY - dialog.ClientHeight()};
    dialog.SetFrame(frame);
    dialog.SetBounds(bounds);
    // Recorded as applied, so that the next RefreshDialog does not send the window back a position
    // it already has.
    native.appliedBounds = bounds;
}

void GtkDialogBackend::OnClicked(GtkWidget* widget, gpointer backend)
{
    auto* self = static_cast<GtkDialogBackend*>(backend);
    Window* control = WindowOf(widget);
    if (self->m_refreshing || control == nullptr)
        return;
    DialogManager::Instance().Click(*control);
}

gboolean GtkDialogBackend::OnDelete(GtkWidget* widget, GdkEvent*, gpointer)
{
    if (Window* dialog = WindowOf(widget))
        DialogManager::Instance().RequestClose(*dialog);
    // TRUE keeps GTK from destroying the window at once. The request goes to the manager, and the
    // widgets stay until Destroy.
    return TRUE;
}

// Handles the dialog keys before the focused widget sees them. TRUE ends the handling of the key;
// FALSE leaves it to GTK, so that Space, for example, still presses a button.
gboolean GtkDialogBackend::OnKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer backend)
{
    auto* self = static_cast<GtkDialogBackend*>(backend);
    Window* dialog = WindowOf(widget);
    if (dialog == nullptr)
        return FALSE;
    switch (event->keyval)
    {
    case GDK_KEY_Escape:
        DialogManager::Instance().SendCommand(*dialog, IDCANCEL);
        return TRUE;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    {
        // A focused push button takes Enter as a click; elsewhere it is the OK command.
        GtkWidget* focused = gtk_window_get_focus(GTK_WINDOW(widget));
        Window* control = focused != nullptr ? WindowOf(focused) : nullptr;
        // GTK then activates the button itself, and the click arrives through OnClicked.
        if (control != nullptr && control->Kind() == ControlKind::PushButton)
            return FALSE;
        DialogManager::Instance().SendCommand(*dialog, IDOK);
        return TRUE;
    }
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab:
        // Shift+Tab can arrive as a key of its own or as Tab with the Shift bit set; both move
        // backwards.
        self->MoveFocus(*dialog, event->keyval == GDK_KEY_ISO_Left_Tab ||
                                     (event->state & GDK_SHIFT_MASK) != 0);
        return TRUE;
    default:
        return FALSE;
    }
}

// Called when the window has been moved or resized, by the user or by the window manager. FALSE
// lets GTK go on with its own handling of the event.
gboolean GtkDialogBackend::OnConfigure(GtkWidget* widget, GdkEventConfigure*, gpointer backend)
{
    auto* self = static_cast<GtkDialogBackend*>(backend);
    Window* dialog = WindowOf(widget);
    if (dialog == nullptr)
        return FALSE;
    const auto found = self->m_dialogs.find(dialog);
    if (found != self->m_dialogs.end())
        self->TakeFrameFromScreen(*dialog, found->second);
    return FALSE;
}

// Fills the drawing area of an SS_BLACKRECT control; TRUE stops further drawing on top of it.
gboolean GtkDialogBackend::DrawBlack(GtkWidget*, cairo_t* cairo, gpointer)
{
    cairo_set_source_rgb(cairo, 0.0, 0.0, 0.0);
    cairo_paint(cairo);
    return TRUE;
}
