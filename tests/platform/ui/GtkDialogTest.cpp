/*
 * Checks the GTK window backend by running the sample dialog on a display and comparing real
 * widgets with what the Win32-style calls report. The suite sets the environment, opens one
 * display and selects GTK once, so the backend choice is shared by its tests. RunShown wraps the
 * test's handler and, on WM_INITDIALOG, queues the test's steps as an idle callback; that callback
 * waits until the window is mapped, runs the steps inside the modal loop and ends the dialog.
 * Assertions on the recorded messages follow once the modal call has returned.
 */
#include "platform/ui/Dialogs.h"
#include "platform/ui/WindowBackend.h"

#include "tests/platform/ui/DialogTestSupport.h"
#include "tests/platform/ui/XvfbDisplay.h"
#include "tests/support/MessageBoxLog.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <locale.h>
#include <memory>
#include <string>

namespace
{

constexpr int kTemplateId = 301;

// Waits for `condition` while GTK keeps running; false after a few seconds.
bool PumpUntil(const std::function<bool()>& condition)
{
    // Ten seconds on the steady clock, which changes to the system time don't affect.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The condition is tested before the deadline, so one that already holds returns true without
    // running GTK at all.
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // Sleeps a millisecond when idle to avoid a busy loop. The iteration below doesn't block,
        // because a blocking one could wait for an event past the deadline.
        if (!gtk_events_pending())
            g_usleep(1000);
        gtk_main_iteration_do(FALSE);
    }
    return true;
}

// Goes from control id to window handle to GTK widget. The cast checks nothing, so callers use the
// GTK_IS_ macros where the widget's type matters.
GtkWidget* Widget(HWND dialog, int id)
{
    return static_cast<GtkWidget*>(GetNativeWindow(GetDlgItem(dialog, id)));
}

// A dialog without a native window counts as not mapped, which lets PumpUntil poll this without a
// separate null check.
bool Mapped(HWND dialog)
{
    auto* window = static_cast<GtkWidget*>(GetNativeWindow(dialog));
    return window != nullptr && gtk_widget_get_mapped(window);
}

// Sends a key press to the dialog window as the keyboard would.
void PressKey(HWND dialog, guint keyval, GdkModifierType state = GdkModifierType(0))
{
    auto* window = static_cast<GtkWidget*>(GetNativeWindow(dialog));
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    // gdk_event_free releases the event's window, so the event needs a reference of its own;
    // without it the dialog would lose one with each key press.
    event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
    event->key.keyval = keyval;
    event->key.state = state;
    event->key.time = GDK_CURRENT_TIME;
    // An event made by hand names no input device, so the default seat's keyboard is set as its
    // source.
    gdk_event_set_device(
        event, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
    // Delivers the event directly to the window and returns after it has been handled, so focus
    // and recorded messages can be checked right after PressKey.
    gtk_widget_event(window, event);
    gdk_event_free(event);
}

// The first locale of the list that the C library can load.
std::string InstalledLocale()
{
    // The order matters: the first three locales write a decimal comma, which makes an adopted
    // locale visible in printed numbers. C.UTF-8 has a decimal point and comes last.
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "ru_RU.UTF-8", "C.UTF-8"})
    {
        // newlocale only creates an object to prove that the locale loads; the locale of the
        // process stays as it was.
        locale_t loaded = newlocale(LC_ALL_MASK, name, nullptr);
        if (loaded != nullptr)
        {
            freelocale(loaded);
            return name;
        }
    }
    return "C.UTF-8";
}

class GtkBackendDialog : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Before GTK starts, so that a GTK that adopted the environment's
        // locale would show it.
        setenv("LC_ALL", InstalledLocale().c_str(), 1);
        // No accessibility bridge: it would look for a session bus.
        setenv("NO_AT_BRIDGE", "1", 1);
        // A function-local static keeps the display open until the process exits, beyond the last
        // test. It has to exist before GTK is selected on the next line.
        static XvfbDisplay display;
        SetWindowBackend(WindowBackendKind::Gtk);
    }

    void SetUp() override
    {
        // A fatal failure here skips the test body, so no test runs its GTK calls on another
        // backend. TearDown still runs.
        ASSERT_EQ(ActiveWindowBackend(), WindowBackendKind::Gtk) << "no display for GTK";
        SetMessageBoxRecorder(&messageBoxes);
    }
    // The log is a member of the fixture and dies with it, so the recorder pointer is cleared
    // first.
    void TearDown() override { SetMessageBoxRecorder(nullptr); }

    // Runs the sample dialog; `steps` run once it is on the screen, then the
    // dialog ends with 1 unless the steps ended it already.
    INT_PTR RunShown(std::function<void(HWND)> steps)
    {
        // The handler is copied before the wrapper replaces it; calling recorder.handler from
        // inside the wrapper would recurse without end. A test must therefore set its handler
        // before RunShown.
        auto handler = recorder.handler;
        // `steps` is captured by reference, which holds because RunShown doesn't return before the
        // modal call does.
        recorder.handler = [&, handler](HWND dialog, UINT message, WPARAM wParam,
                                        LPARAM lParam) -> INT_PTR
        {
            if (message == WM_INITDIALOG)
                ScheduleSteps(dialog, steps);
            // The handler's result is passed on unchanged, since the answer to WM_INITDIALOG
            // decides whether the dialog sets the focus. With no handler the answer is FALSE.
            return handler ? handler(dialog, message, wParam, lParam) : FALSE;
        };
        return RunRecordedDialog(kTemplateId, SampleTemplate(), recorder);
    }

    static void ScheduleSteps(HWND dialog, const std::function<void(HWND)>& steps)
    {
        // The callback runs after this function has returned, so the handle and a copy of the
        // steps go on the heap.
        auto* pending = new std::pair<HWND, std::function<void(HWND)>>(dialog, steps);
        g_idle_add(
            [](gpointer data) -> gboolean
            {
                // Takes ownership of the pair, which is freed when the callback leaves.
                std::unique_ptr<std::pair<HWND, std::function<void(HWND)>>> pending(
                    static_cast<std::pair<HWND, std::function<void(HWND)>>*>(data));
                const HWND dialog = pending->first;
                // Runs GTK's loop from within an idle callback. GLib doesn't dispatch a source
                // again while it is still being dispatched, so the steps can't start twice.
                EXPECT_TRUE(PumpUntil([&] { return Mapped(dialog); }));
                pending->second(dialog);
                // A failed ASSERT_ in the steps returns only from their own function, so this line
                // is still reached and the modal loop doesn't wait for ever.
                EndDialog(dialog, 1);
                return G_SOURCE_REMOVE;
            },
            pending);
    }

    // GoogleTest creates a new fixture for each test, so the message log starts empty.
    DialogRecorder recorder;
    MessageBoxLog messageBoxes;
};

} // namespace

TEST_F(GtkBackendDialog, StartingGtkKeepsTheCLocaleForNumbers)
{
    // A null locale only queries. Had GTK's start called setlocale with the environment's value,
    // the name set in SetUpTestSuite would appear here.
    EXPECT_STREQ(setlocale(LC_ALL, nullptr), "C");
    char text[16];
    // With a German locale in force this would print "0,50".
    std::snprintf(text, sizeof text, "%.2f", 0.5);
    EXPECT_STREQ(text, "0.50");
}

TEST_F(GtkBackendDialog, BuildsOneWidgetPerControlWithItsLookAndState)
{
    RunShown(
        [](HWND dialog)
        {
            EXPECT_TRUE(GTK_IS_WINDOW(GetNativeWindow(dialog)));
            EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(GetNativeWindow(dialog))), "Sample");
            EXPECT_TRUE(GTK_IS_CHECK_BUTTON(Widget(dialog, kPlainCheck)));
            EXPECT_TRUE(GTK_IS_RADIO_BUTTON(Widget(dialog, kRadioA)));
            EXPECT_TRUE(GTK_IS_FRAME(Widget(dialog, kFrame)));
            EXPECT_TRUE(GTK_IS_DRAWING_AREA(Widget(dialog, kBlackRect)));
            EXPECT_TRUE(GTK_IS_LABEL(Widget(dialog, kLabel)));
            // Reads the widget's own visible flag, so the result comes from the template's missing
            // WS_VISIBLE and not from the state of its parents.
            EXPECT_FALSE(gtk_widget_get_visible(Widget(dialog, kHiddenButton)));
            EXPECT_FALSE(gtk_widget_get_sensitive(Widget(dialog, kDisabledButton)));
            EXPECT_TRUE(gtk_style_context_has_class(
                gtk_widget_get_style_context(Widget(dialog, kCancelButton)), "win32-flat"));
            // GTK returns a new copy of the tooltip, hence the g_free below.
            gchar* tip = gtk_widget_get_tooltip_text(Widget(dialog, kTriStateCheck));
            EXPECT_STREQ(tip, "Three states");
            g_free(tip);

            // The template's bold flag on the group box is looked for on the frame's caption
            // label, where GTK draws the text.
            GtkWidget* caption = gtk_frame_get_label_widget(GTK_FRAME(Widget(dialog, kFrame)));
            PangoAttrList* attributes = gtk_label_get_attributes(GTK_LABEL(caption));
            ASSERT_NE(attributes, nullptr);
            // The attribute list belongs to the label, but the iterator belongs to the caller and
            // has to be destroyed.
            PangoAttrIterator* iterator = pango_attr_list_get_iterator(attributes);
            auto* weight = reinterpret_cast<PangoAttrInt*>(
                pango_attr_iterator_get(iterator, PANGO_ATTR_WEIGHT));
            ASSERT_NE(weight, nullptr);
            EXPECT_EQ(weight->value, PANGO_WEIGHT_BOLD);
            pango_attr_iterator_destroy(iterator);
        });
}

TEST_F(GtkBackendDialog, WidgetsSitAtTheirTemplatePositions)
{
    RunShown(
        [](HWND dialog)
        {
            for (int id : {kPlainCheck, kRadioB, kOkButton, kBlackRect, kFrame})
            {
                // kPlainCheck lies inside the group box, yet its rectangle is compared with no
                // parent offset: both sides count from the dialog's client area.
                const RECT expected = GetControlRect(GetDlgItem(dialog, id));
                GtkAllocation allocation;
                gtk_widget_get_allocation(Widget(dialog, id), &allocation);
                EXPECT_EQ(allocation.x, expected.left) << id;
                EXPECT_EQ(allocation.y, expected.top) << id;
                EXPECT_EQ(allocation.width, expected.right - expected.left) << id;
                EXPECT_EQ(allocation.height, expected.bottom - expected.top) << id;
            }
            RECT client{};
            GetClientRect(dialog, &client);
            GtkWidget* window = static_cast<GtkWidget*>(GetNativeWindow(dialog));
            // A client rectangle starts at 0, 0, so right and bottom are its width and height.
            EXPECT_EQ(gtk_widget_get_allocated_width(window), client.right);
            EXPECT_EQ(gtk_widget_get_allocated_height(window), client.bottom);
        });
}

TEST_F(GtkBackendDialog, ClicksOnWidgetsReachTheProcedureAndShowTheNewState)
{
    RunShown(
        [&](HWND dialog)
        {
            GtkToggleButton* three = GTK_TOGGLE_BUTTON(Widget(dialog, kTriStateCheck));
            // The click signal is handled before the call returns, so the state can be read at
            // once. The box goes from unchecked to checked, then to indeterminate, which GTK calls
            // inconsistent.
            gtk_button_clicked(GTK_BUTTON(three));
            EXPECT_TRUE(gtk_toggle_button_get_active(three));
            gtk_button_clicked(GTK_BUTTON(three));
            EXPECT_TRUE(gtk_toggle_button_get_inconsistent(three));
            EXPECT_EQ(IsDlgButtonChecked(dialog, kTriStateCheck), BST_INDETERMINATE);

            gtk_button_clicked(GTK_BUTTON(Widget(dialog, kRadioB)));
            gtk_button_clicked(GTK_BUTTON(Widget(dialog, kRadioC)));
            // A second click on the checked radio button leaves it checked but still sends a
            // command, which is why kRadioC appears twice in the expected list.
            gtk_button_clicked(GTK_BUTTON(Widget(dialog, kRadioC)));
            for (int id : {kRadioA, kRadioB, kRadioC})
            {
                const bool shown =
                    gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(Widget(dialog, id)));
                EXPECT_EQ(shown, id == kRadioC) << id;
                EXPECT_EQ(IsDlgButtonChecked(dialog, id), id == kRadioC ? BST_CHECKED : 0u);
            }
            // A Win32 radio group may have no checked button, while a GTK group normally keeps one
            // active, so clearing the last one needs its own check. It adds no command to the list
            // below.
            CheckDlgButton(dialog, kRadioC, BST_UNCHECKED);
            EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(Widget(dialog, kRadioC))));
        });
    EXPECT_EQ(recorder.CommandIds(),
              (std::vector<WORD>{kTriStateCheck, kTriStateCheck, kRadioB, kRadioC, kRadioC}));
}

TEST_F(GtkBackendDialog, CloseEscapeAndEnterBecomeCommandsForTheProcedure)
{
    RunShown(
        [&](HWND dialog)
        {
            // gtk_window_close only queues the close request, so the loop has to run until the
            // resulting command is recorded. PressKey below needs no such wait.
            gtk_window_close(GTK_WINDOW(GetNativeWindow(dialog)));
            PumpUntil([&] { return recorder.CommandIds().size() == 1; });
            EXPECT_TRUE(Mapped(dialog));
            PressKey(dialog, GDK_KEY_Escape);
            // With the focus on a check box, Enter must still press OK rather than toggle the box,
            // as the unchanged state below shows.
            gtk_widget_grab_focus(Widget(dialog, kPlainCheck));
            PressKey(dialog, GDK_KEY_Return);
            EXPECT_EQ(IsDlgButtonChecked(dialog, kPlainCheck), BST_UNCHECKED);
            EXPECT_TRUE(Mapped(dialog));
        });
    std::vector<UINT> closeAndCommands;
    for (const ReceivedMessage& received : recorder.messages)
    {
        // WM_CLOSE is written as 0, which no control here uses as its id. The expected 0,
        // IDCANCEL, IDCANCEL, IDOK then reads: close request, its default cancel, Escape, Enter.
        if (received.message == WM_CLOSE || received.message == WM_COMMAND)
            closeAndCommands.push_back(received.message == WM_CLOSE ? 0u : LOWORD(received.wParam));
    }
    EXPECT_EQ(closeAndCommands, (std::vector<UINT>{0, IDCANCEL, IDCANCEL, IDOK}));
}

TEST_F(GtkBackendDialog, TabWalksTheTabStopsInTemplateOrder)
{
    RunShown(
        [](HWND dialog)
        {
            GtkWindow* window = GTK_WINDOW(GetNativeWindow(dialog));
            // No handler is set, so WM_INITDIALOG was answered with FALSE and the dialog gave the
            // focus to no control.
            EXPECT_EQ(gtk_window_get_focus(window), nullptr);
            std::vector<GtkWidget*> visited;
            // There are eight reachable tab stops, so the ninth step shows the wrap back to
            // kPlainCheck. The hidden and disabled buttons are passed over.
            for (int step = 0; step < 9; ++step)
            {
                PressKey(dialog, GDK_KEY_Tab);
                visited.push_back(gtk_window_get_focus(window));
            }
            std::vector<GtkWidget*> expected;
            for (int id : {kPlainCheck, kTriStateCheck, kRadioA, kRadioB, kRadioC, kRadioOtherGroup,
                           kOkButton, kCancelButton, kPlainCheck})
                expected.push_back(Widget(dialog, id));
            EXPECT_EQ(visited, expected);
            // With Shift held, the Tab key produces the ISO_Left_Tab symbol. The focus is on the
            // first stop, so going back wraps to Cancel.
            PressKey(dialog, GDK_KEY_ISO_Left_Tab, GDK_SHIFT_MASK);
            EXPECT_EQ(gtk_window_get_focus(window), Widget(dialog, kCancelButton));
        });
}

TEST_F(GtkBackendDialog, InitDialogReturningTrueFocusesTheFirstTabStop)
{
    // TRUE asks the dialog to set the default focus, the opposite of the tab test, where nothing
    // is focused at first.
    recorder.handler = [](HWND, UINT message, WPARAM, LPARAM) -> INT_PTR
    { return message == WM_INITDIALOG ? TRUE : FALSE; };
    RunShown(
        [](HWND dialog)
        {
            EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(GetNativeWindow(dialog))),
                      Widget(dialog, kPlainCheck));
        });
}

TEST_F(GtkBackendDialog, ScreenSizeAndWindowPlacementComeFromTheDisplay)
{
    // The expected size is that of the display opened for the suite and has to change with it.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1024);
    recorder.handler = [](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR
    {
        if (message == WM_INITDIALOG)
        {
            RECT rect{};
            GetWindowRect(dialog, &rect);
            // The window is moved during initialisation, before it is shown, and keeps its size:
            // width and height are the differences of the old corners.
            MoveWindow(dialog, 100, 50, rect.right - rect.left, rect.bottom - rect.top, TRUE);
        }
        return FALSE;
    };
    RunShown(
        [](HWND dialog)
        {
            GdkWindow* surface =
                gtk_widget_get_window(static_cast<GtkWidget*>(GetNativeWindow(dialog)));
            const RECT inClient = GetControlRect(GetDlgItem(dialog, kOkButton));
            int x = 0;
            int y = 0;
            RECT control{};
            // The rectangles follow the window once the display reports it.
            EXPECT_TRUE(PumpUntil(
                [&]
                {
                    // Both sides are read again on each pass, because the window system reports a
                    // move some time after the request. The screen position is the client area's
                    // origin plus the control's place in it.
                    gdk_window_get_origin(surface, &x, &y);
                    GetWindowRect(GetDlgItem(dialog, kOkButton), &control);
                    return control.left == x + inClient.left && control.top == y + inClient.top;
                }));
            RECT window{};
            GetWindowRect(dialog, &window);
            // These are the outer corners given to MoveWindow, with no allowance for a caption.
            EXPECT_EQ(window.left, 100);
            EXPECT_EQ(window.top, 50);
        });
}

TEST_F(GtkBackendDialog, NativeChildrenCoverPartOfAControl)
{
    RunShown(
        [](HWND dialog)
        {
            GtkWidget* child = gtk_label_new("child");
            ASSERT_TRUE(AttachNativeChild(GetDlgItem(dialog, kBlackRect), child, 2, 3, 20, 10));
            GtkAllocation allocation;
            EXPECT_TRUE(PumpUntil(
                [&]
                {
                    gtk_widget_get_allocation(child, &allocation);
                    // A new GTK widget has an x of -1 until its first layout, so a value of 0 or
                    // more means that the child has been placed.
                    return allocation.x >= 0;
                }));
            const RECT host = GetControlRect(GetDlgItem(dialog, kBlackRect));
            // The offsets 2 and 3 count from the host control's corner, in pixels.
            EXPECT_EQ(allocation.x, host.left + 2);
            EXPECT_EQ(allocation.y, host.top + 3);
            // The child is a sibling of the controls and not a child of the black rectangle, whose
            // drawing area can't hold widgets.
            EXPECT_EQ(gtk_widget_get_parent(child), gtk_widget_get_parent(Widget(dialog, kLabel)));
        });
}

TEST_F(GtkBackendDialog, PostedMessagesAreDispatchedByTheModalLoop)
{
    recorder.handler = [](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR
    {
        // Posting from WM_INITDIALOG only queues the command. RunShown isn't used here, so 77 can
        // come only from the handler's own EndDialog.
        if (message == WM_INITDIALOG)
            PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        if (message == WM_COMMAND && LOWORD(wParam) == IDOK)
            EndDialog(dialog, 77);
        return FALSE;
    };
    EXPECT_EQ(RunRecordedDialog(kTemplateId, SampleTemplate(), recorder), 77);
}

TEST_F(GtkBackendDialog, MessageBoxIsAModalGtkDialogWithCaptionAndText)
{
    // The timer is set first because MessageBoxA blocks. It fires inside the box's own loop and
    // tries again every 20 ms until the box is on the screen.
    g_timeout_add(
        20,
        [](gpointer) -> gboolean
        {
            // The list must be freed on both ways out, but the windows in it belong to GTK.
            GList* windows = gtk_window_list_toplevels();
            for (GList* item = windows; item != nullptr; item = item->next)
            {
                if (!GTK_IS_MESSAGE_DIALOG(item->data) ||
                    !gtk_widget_get_mapped(GTK_WIDGET(item->data)))
                    continue;
                EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(item->data)), "Caption");
                gchar* text = nullptr;
                // g_object_get hands out a copy of the string, which is freed below.
                g_object_get(item->data, "text", &text, nullptr);
                EXPECT_STREQ(text, "Some text");
                g_free(text);
                // Answers the box as a click on OK would, which lets the MessageBoxA call below
                // return IDOK.
                gtk_dialog_response(GTK_DIALOG(item->data), GTK_RESPONSE_OK);
                g_list_free(windows);
                return G_SOURCE_REMOVE;
            }
            g_list_free(windows);
            return G_SOURCE_CONTINUE;
        },
        nullptr);
    EXPECT_EQ(MessageBoxA(nullptr, "Some text", "Caption", MB_OK | MB_ICONINFORMATION), IDOK);
    ASSERT_EQ(messageBoxes.Shown().size(), 1u);
    EXPECT_EQ(messageBoxes.Shown()[0].caption, "Caption");
}

TEST_F(GtkBackendDialog, AutomaticChoiceTakesGtkWhenADisplayIsThere)
{
    SetWindowBackend(WindowBackendKind::Automatic);
    EXPECT_EQ(ActiveWindowBackend(), WindowBackendKind::Gtk);
    SetWindowBackend(WindowBackendKind::Headless);
    EXPECT_EQ(ActiveWindowBackend(), WindowBackendKind::Headless);
    // The backend is shared by the process and SetUpTestSuite selects it only once, so leaving it
    // headless would make SetUp fail for later tests.
    SetWindowBackend(WindowBackendKind::Gtk);
}

TEST_F(GtkBackendDialog, TemplateIconBecomesTheWindowIcon)
{
    const std::string iconPath = std::string(g_get_tmp_dir()) + "/window-test-icon.png";
    GdkPixbuf* image = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 16, 16);
    // The colour is written as red, green, blue and alpha, so the last byte FF makes it opaque.
    gdk_pixbuf_fill(image, 0x2060C0FF);
    ASSERT_TRUE(gdk_pixbuf_save(image, iconPath.c_str(), "png", nullptr, nullptr));
    g_object_unref(image);
    DialogTemplate dialog = SampleTemplate();
    dialog.iconPath = iconPath;
    // Stays 0 if the window has no icon, which the comparison with 16 would then report.
    int iconWidth = 0;
    recorder.handler = [&](HWND window, UINT message, WPARAM, LPARAM) -> INT_PTR
    {
        if (message == WM_INITDIALOG)
        {
            // The icon is read during WM_INITDIALOG, so it must be in place before that message.
            // Ending the dialog at once avoids having to wait for the window.
            GdkPixbuf* icon = gtk_window_get_icon(GTK_WINDOW(GetNativeWindow(window)));
            iconWidth = icon != nullptr ? gdk_pixbuf_get_width(icon) : 0;
            EndDialog(window, 1);
        }
        return FALSE;
    };
    EXPECT_EQ(RunRecordedDialog(kTemplateId, dialog, recorder), 1);
    EXPECT_EQ(iconWidth, 16);
    std::remove(iconPath.c_str());
}
