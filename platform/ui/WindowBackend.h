#pragma once
// Choosing the dialog backend, and hooks for tests and for the platform code
// that embeds native widgets. The GTK backend is chosen automatically when a
// display is available (DISPLAY or WAYLAND_DISPLAY set and GTK starts);
// otherwise dialogs run headless: their controls exist as data, a driver
// function acts as the user, and message boxes are answered with IDOK.

#include "platform/ui/Dialogs.h"
#include "platform/ui/MessageBoxRecorder.h"

#include <functional>
#include <string>

enum class WindowBackendKind
{
    Automatic,
    Headless,
    Gtk,
};

// Forcing Gtk without a usable display falls back to headless.
void SetWindowBackend(WindowBackendKind kind);
// The backend in use: Headless or Gtk, never Automatic.
WindowBackendKind ActiveWindowBackend();

// Screen size reported by GetSystemMetrics in headless mode (default 1024 x 768).
void SetHeadlessScreenSize(int width, int height);

// Headless mode: called once a dialog has received WM_INITDIALOG. It may send
// or post messages and click controls; the posted messages are then
// dispatched until EndDialog. A dialog that has not ended by then makes
// DialogBoxParamA return -1.
using HeadlessDialogDriver = std::function<void(HWND dialog)>;
void SetHeadlessDialogDriver(HeadlessDialogDriver driver);

// Acts as a user's click on control `id`: a disabled or hidden control does
// nothing; a check box or radio button changes its state, then the dialog
// procedure receives WM_COMMAND with BN_CLICKED.
void ClickDialogButton(HWND dialog, int id);

// Hands every later MessageBoxA call (both backends) to `recorder`; null
// removes it. The recorder is not owned and must outlive its installation.
void SetMessageBoxRecorder(MessageBoxRecorder* recorder);

// Places a GTK widget (GtkWidget*) over part of a control, in the control's
// client coordinates. False in headless mode or for an unknown control.
bool AttachNativeChild(HWND host, void* gtkWidget, int x, int y, int width, int height);
// The GtkWidget* of a dialog or control; null in headless mode.
void* GetNativeWindow(HWND window);

// Queries for tests.
// The control's rectangle in pixels, relative to the dialog's client area.
RECT GetControlRect(HWND control);
std::string GetToolTipText(HWND control);
bool IsFontBold(HWND control);
