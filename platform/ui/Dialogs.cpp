/*
 * Puts the Win32 dialog calls on top of Window objects and the one DialogManager. A call that
 * takes a handle looks up its Window first; an unknown handle makes it return FALSE, 0 or null,
 * except that a message box then simply has no owner. Plain queries are answered from the Window
 * itself, while messages, modal runs and message boxes go to the manager. Calls that change text,
 * bounds or the enabled state write to the Window first and then call Refresh, so that the backend
 * shows what the Window now holds.
 */
#include "platform/ui/Dialogs.h"

#include "platform/ui/DialogManager.h"

#include <algorithm>
#include <cstring>

namespace
{

DialogManager& Manager()
{
    return DialogManager::Instance();
}

// Turns a control's handle into null as well, so calls meant for dialogs fail on a control instead
// of acting on it.
Window* DialogFromHandle(HWND handle)
{
    Window* window = Window::FromHandle(handle);
    return window != nullptr && window->IsDialog() ? window : nullptr;
}

Window* ControlOf(HWND dialog, int id)
{
    Window* window = DialogFromHandle(dialog);
    return window != nullptr ? window->FindControl(id) : nullptr;
}

// Only the address of the static matters: it is non-null and the same on each call, so templates
// registered under this module are found again by DialogBoxParamA.
HINSTANCE ProgramModule()
{
    static char module;
    return reinterpret_cast<HINSTANCE>(&module);
}

} // namespace

void RegisterDialogTemplate(HINSTANCE module, int resourceId, const DialogTemplate& dialog)
{
    Manager().RegisterTemplate(module, resourceId, dialog);
}

HMODULE GetModuleHandleA(LPCSTR moduleName)
{
    // Only the program itself is known as a module; asking for one by name gives null.
    return moduleName == nullptr ? ProgramModule() : nullptr;
}

// The owner handle is not passed on, so the manager runs the dialog without knowing its owner.
INT_PTR DialogBoxParamA(HINSTANCE module, LPCSTR templateName, HWND, DLGPROC procedure,
                        LPARAM initParam)
{
    return Manager().RunModal(module, templateName, procedure, initParam);
}

BOOL EndDialog(HWND dialog, INT_PTR result)
{
    Window* window = DialogFromHandle(dialog);
    if (window == nullptr)
        return FALSE;
    Manager().EndDialog(*window, result);
    return TRUE;
}

HWND GetDlgItem(HWND dialog, int id)
{
    Window* control = ControlOf(dialog, id);
    return control != nullptr ? control->Handle() : nullptr;
}

// A dialog has no control id and gives 0, as an unknown handle does.
int GetDlgCtrlID(HWND control)
{
    Window* window = Window::FromHandle(control);
    return window != nullptr && !window->IsDialog() ? window->Id() : 0;
}

BOOL SetWindowTextA(HWND window, LPCSTR text)
{
    Window* target = Window::FromHandle(window);
    if (target == nullptr)
        return FALSE;
    target->SetText(text != nullptr ? text : "");
    Manager().Refresh(*target);
    return TRUE;
}

int GetWindowTextA(HWND window, LPSTR buffer, int size)
{
    Window* source = Window::FromHandle(window);
    if (source == nullptr || buffer == nullptr || size <= 0)
        return 0;
    const std::string& text = source->Text();
    // The size includes the terminator. With "Cancel" and a size of 4, min(6, 3) copies "Can" and
    // the terminator goes to index 3. The test above for size <= 0 matters here, as a negative
    // size - 1 would turn into a huge unsigned length.
    const std::size_t length = std::min(text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

BOOL GetWindowRect(HWND window, RECT* rect)
{
    Window* source = Window::FromHandle(window);
    if (source == nullptr || rect == nullptr)
        return FALSE;
    *rect = source->ScreenRect();
    return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect)
{
    Window* source = Window::FromHandle(window);
    if (source == nullptr || rect == nullptr)
        return FALSE;
    *rect = {0, 0, source->ClientWidth(), source->ClientHeight()};
    return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL)
{
    Window* target = Window::FromHandle(window);
    if (target == nullptr)
        return FALSE;
    // Bounds are kept as edges, not as a size. A negative width or height counts as 0, so right
    // and bottom never lie before left and top: x = 10 with width = -5 gives left = right = 10.
    target->SetBounds({x, y, x + std::max(0, width), y + std::max(0, height)});
    Manager().Refresh(*target);
    return TRUE;
}

BOOL EnableWindow(HWND window, BOOL enable)
{
    Window* target = Window::FromHandle(window);
    if (target == nullptr)
        return FALSE;
    // Read before the change, because the result tells the earlier state. FALSE therefore means
    // either that the window was enabled or that the handle is unknown.
    const bool wasDisabled = !target->Enabled();
    target->SetEnabled(enable != FALSE);
    Manager().Refresh(*target);
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND window)
{
    Window* source = Window::FromHandle(window);
    return source != nullptr && source->Enabled() ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window)
{
    Window* source = Window::FromHandle(window);
    return source != nullptr && source->Visible() ? TRUE : FALSE;
}

int GetSystemMetrics(int index)
{
    if (index == SM_CXSCREEN)
        return Manager().Backend().Screen().width;
    if (index == SM_CYSCREEN)
        return Manager().Backend().Screen().height;
    return 0;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* target = Window::FromHandle(window);
    return target != nullptr ? Manager().Send(*target, message, wParam, lParam) : 0;
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* target = Window::FromHandle(window);
    if (target == nullptr)
        return FALSE;
    // TRUE means that the message was queued, not that a procedure has handled it.
    Manager().Post(*target, message, wParam, lParam);
    return TRUE;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT state)
{
    Window* control = ControlOf(dialog, id);
    if (control == nullptr)
        return FALSE;
    // The new state travels as the message's wParam, so this takes the same path as a caller
    // sending BM_SETCHECK.
    Manager().Send(*control, BM_SETCHECK, state, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    Window* control = ControlOf(dialog, id);
    return control != nullptr ? control->CheckState() : BST_UNCHECKED;
}

BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId)
{
    Window* window = DialogFromHandle(dialog);
    if (window == nullptr)
        return FALSE;
    // Controls are picked by id alone, whatever their kind. For ids 10 to 12 and checkId 11, 10
    // and 12 are unchecked and 11 is checked; a checkId outside the range leaves none of them
    // checked.
    for (const std::unique_ptr<Window>& control : window->Controls())
    {
        if (control->Id() >= firstId && control->Id() <= lastId)
            Manager().Send(*control, BM_SETCHECK,
                           control->Id() == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    return TRUE;
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    return Manager().ShowMessageBox(Window::FromHandle(owner), text != nullptr ? text : "",
                                    caption != nullptr ? caption : "Error", type);
}

void PostQuitMessage(int)
{
    // The exit code is dropped; the running dialogs end with 0 whatever it was.
    Manager().RequestQuit();
}

BOOL IsWindow(HWND window)
{
    return Window::FromHandle(window) != nullptr ? TRUE : FALSE;
}

LONG_PTR GetWindowLongPtrA(HWND window, int index)
{
    Window* source = Window::FromHandle(window);
    if (source == nullptr)
        return 0;
    switch (index)
    {
    case GWL_STYLE:
        return static_cast<LONG_PTR>(source->Style());
    case GWLP_ID:
        return source->Id();
    case GWLP_USERDATA:
        return source->UserData();
    default:
        return 0;
    }
}

LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value)
{
    Window* target = Window::FromHandle(window);
    // Only the user data can be written. A result of 0 can also be the previous value, so it does
    // not prove failure.
    if (target == nullptr || index != GWLP_USERDATA)
        return 0;
    const LONG_PTR previous = target->UserData();
    target->SetUserData(value);
    return previous;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
    Window* window = DialogFromHandle(dialog);
    if (window == nullptr)
        return nullptr;
    // A control handle that is not known counts as null, so the search starts from the beginning.
    // Without a suitable control the result is null.
    Window* next = window->NextTabStop(Window::FromHandle(control), previous != FALSE);
    return next != nullptr ? next->Handle() : nullptr;
}
