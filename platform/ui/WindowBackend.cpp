/*
 * Free functions that turn handles into Window objects and pass the work to the single
 * DialogManager or to the control's own backend. Handles are looked up on every call, so an
 * unknown one yields null, false or an empty value instead of a failure.
 */
#include "platform/ui/WindowBackend.h"

#include "platform/ui/DialogManager.h"
#include "platform/ui/HeadlessDialogBackend.h"

namespace
{

DialogManager& Manager()
{
    return DialogManager::Instance();
}

// Accepts live controls only: a dialog's handle gives null just as a stale one does.
Window* ControlFromHandle(HWND handle)
{
    Window* window = Window::FromHandle(handle);
    return window != nullptr && !window->IsDialog() ? window : nullptr;
}

} // namespace

void SetWindowBackend(WindowBackendKind kind)
{
    Manager().SetBackendKind(kind);
}

WindowBackendKind ActiveWindowBackend()
{
    return Manager().ActiveBackendKind();
}

void SetHeadlessScreenSize(int width, int height)
{
    Manager().Headless().SetScreen({width, height});
}

void SetHeadlessDialogDriver(HeadlessDialogDriver driver)
{
    Manager().Headless().SetDriver(std::move(driver));
}

void ClickDialogButton(HWND dialog, int id)
{
    Window* window = Window::FromHandle(dialog);
    Window* control = window != nullptr && window->IsDialog() ? window->FindControl(id) : nullptr;
    // An unknown id, or a handle that is not a dialog, is silently ignored.
    if (control != nullptr)
        Manager().Click(*control);
}

void SetMessageBoxRecorder(MessageBoxRecorder* recorder)
{
    Manager().SetMessageBoxRecorder(recorder);
}

bool AttachNativeChild(HWND host, void* gtkWidget, int x, int y, int width, int height)
{
    Window* control = ControlFromHandle(host);
    if (control == nullptr || gtkWidget == nullptr || control->Backend() == nullptr)
        return false;
    // The rectangle holds edges, not sizes: x 10 and width 50 give a right edge of 60.
    return control->Backend()->AttachNativeChild(*control, gtkWidget,
                                                 {x, y, x + width, y + height});
}

void* GetNativeWindow(HWND window)
{
    // Uses the general lookup because dialogs are valid here as well as controls.
    Window* source = Window::FromHandle(window);
    return source != nullptr ? source->NativeWidget() : nullptr;
}

RECT GetControlRect(HWND control)
{
    Window* source = ControlFromHandle(control);
    return source != nullptr ? source->Bounds() : RECT{};
}

std::string GetToolTipText(HWND control)
{
    Window* source = ControlFromHandle(control);
    return source != nullptr ? source->ToolTip() : std::string();
}

bool IsFontBold(HWND control)
{
    Window* source = ControlFromHandle(control);
    return source != nullptr && source->Bold();
}
