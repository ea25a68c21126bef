#pragma once
// The object behind an HWND: a dialog or one of its controls. It holds the
// state that the dialog functions read and write; a backend mirrors it on
// screen. Handles are checked against the set of live windows, so a null or
// stale HWND is never dereferenced.

#include "platform/ui/Dialogs.h"

#include <memory>
#include <string>
#include <vector>

class DialogBackend;

class Window
{
public:
    // A dialog. `bounds` is its outer rectangle on the screen, `frame` the
    // width of the border on each side of the client area (caption included).
    Window(const DialogTemplate& dialog, DLGPROC procedure, const RECT& bounds, const RECT& frame);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    static Window* FromHandle(HWND handle);
    HWND Handle();

    // Adds a control to this dialog; `bounds` is relative to the client area.
    Window& AddControl(const DialogControl& control, const RECT& bounds);

    bool IsDialog() const { return m_dialog == nullptr; }
    Window& Dialog() { return IsDialog() ? *this : *m_dialog; }
    const std::vector<std::unique_ptr<Window>>& Controls() const { return m_controls; }
    Window* FindControl(int id) const;

    int Id() const { return m_description.id; }
    ControlKind Kind() const { return m_description.kind; }
    DWORD Style() const { return m_description.style; }
    const std::string& Text() const { return m_description.text; }
    const std::string& ToolTip() const { return m_description.toolTip; }
    bool Bold() const { return m_description.bold; }
    const std::string& IconPath() const { return m_iconPath; }
    const std::string& FontName() const { return m_fontName; }
    int FontPointSize() const { return m_fontPointSize; }
    bool Visible() const { return (Style() & WS_VISIBLE) != 0; }
    bool Enabled() const { return (Style() & WS_DISABLED) == 0; }
    bool IsTabStop() const { return (Style() & WS_TABSTOP) != 0 && Visible() && Enabled(); }

    void SetText(std::string text) { m_description.text = std::move(text); }
    void SetEnabled(bool enabled);
    void SetVisible(bool visible);

    UINT CheckState() const { return m_checkState; }
    void SetCheckState(UINT state) { m_checkState = state; }
    // The state a user's click gives a check box: BS_AUTO3STATE cycles through
    // unchecked, checked and indeterminate; any other check box toggles to
    // checked unless it is checked.
    UINT CheckStateAfterClick() const;

    // Dialog: outer rectangle on the screen. Control: rectangle relative to
    // the dialog's client area.
    const RECT& Bounds() const { return m_bounds; }
    void SetBounds(const RECT& bounds) { m_bounds = bounds; }
    const RECT& Frame() const { return m_frame; }
    void SetFrame(const RECT& frame) { m_frame = frame; }
    int ClientWidth() const;
    int ClientHeight() const;
    RECT ScreenRect();

    // The radio buttons of the group that holds this control: from the
    // nearest WS_GROUP control at or before it (or the first control) up to
    // the next WS_GROUP control.
    std::vector<Window*> RadioGroup();
    // The next (or previous) tab stop after `from` in template order,
    // wrapping around; from null, the first (or last) one.
    Window* NextTabStop(const Window* from, bool previous) const;

    DLGPROC Procedure() const { return m_procedure; }
    LONG_PTR UserData() const { return m_userData; }
    void SetUserData(LONG_PTR value) { m_userData = value; }

    bool Ended() const { return m_ended; }
    INT_PTR Result() const { return m_result; }
    void End(INT_PTR result);

    DialogBackend* Backend() const { return Dialog().m_backend; }
    void SetBackend(DialogBackend* backend) { m_backend = backend; }
    void* NativeWidget() const { return m_nativeWidget; }
    void SetNativeWidget(void* widget) { m_nativeWidget = widget; }

private:
    Window(Window& dialog, const DialogControl& control, const RECT& bounds);
    const Window& Dialog() const { return IsDialog() ? *this : *m_dialog; }
    std::size_t ControlIndex(const Window* control) const;

    Window* m_dialog = nullptr;
    DialogControl m_description;
    std::string m_iconPath;
    std::string m_fontName;
    int m_fontPointSize = 0;
    RECT m_bounds;
    RECT m_frame;
    UINT m_checkState = BST_UNCHECKED;
    std::vector<std::unique_ptr<Window>> m_controls;
    DLGPROC m_procedure = nullptr;
    LONG_PTR m_userData = 0;
    bool m_ended = false;
    INT_PTR m_result = 0;
    DialogBackend* m_backend = nullptr;
    void* m_nativeWidget = nullptr;
};
