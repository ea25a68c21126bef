/*
 * Keeps the state behind each dialog and control, and the set of live windows that turns an HWND
 * back into an object. A handle is simply the object's address, entered in the set on construction
 * and removed on destruction. A dialog owns its controls in the order they were added, and that
 * order drives the id lookup, the radio groups and the tab order. Setters change only this data;
 * nothing here redraws.
 */
#include "platform/ui/Window.h"

#include <algorithm>
#include <unordered_set>

namespace
{

std::unordered_set<const Window*>& LiveWindows()
{
    static std::unordered_set<const Window*> windows;
    return windows;
}

DialogControl DialogDescription(const DialogTemplate& dialog)
{
    DialogControl description;
    description.text = dialog.title;
    description.style = dialog.style;
    return description;
}

bool IsRadio(const Window& control)
{
    return control.Kind() == ControlKind::RadioButton;
}

} // namespace

Window::Window(const DialogTemplate& dialog, DLGPROC procedure, const RECT& bounds,
               const RECT& frame)
    : m_description(DialogDescription(dialog)), m_iconPath(dialog.iconPath),
      m_fontName(dialog.fontName), m_fontPointSize(dialog.fontPointSize), m_bounds(bounds),
      m_frame(frame), m_procedure(procedure)
{
    LiveWindows().insert(this);
}

Window::Window(Window& dialog, const DialogControl& control, const RECT& bounds)
    : m_dialog(&dialog), m_description(control), m_bounds(bounds)
{
    LiveWindows().insert(this);
}

Window::~Window()
{
    // Destroys the controls while the dialog's other members still exist; each control's own
    // destructor takes its handle out of the live set.
    m_controls.clear();
    LiveWindows().erase(this);
}

Window* Window::FromHandle(HWND handle)
{
    const auto* window = reinterpret_cast<const Window*>(handle);
    if (window == nullptr || !LiveWindows().contains(window))
        return nullptr;
    return reinterpret_cast<Window*>(handle);
}

HWND Window::Handle()
{
    return reinterpret_cast<HWND>(this);
}

Window& Window::AddControl(const DialogControl& control, const RECT& bounds)
{
    m_controls.push_back(std::unique_ptr<Window>(new Window(*this, control, bounds)));
    return *m_controls.back();
}

Window* Window::FindControl(int id) const
{
    for (const std::unique_ptr<Window>& control : m_controls)
    {
        // If several controls share an id, the one added first wins.
        if (control->Id() == id)
            return control.get();
    }
    return nullptr;
}

void Window::SetEnabled(bool enabled)
{
    if (enabled)
        m_description.style &= ~WS_DISABLED;
    else
        m_description.style |= WS_DISABLED;
}

void Window::SetVisible(bool visible)
{
    if (visible)
        m_description.style |= WS_VISIBLE;
    else
        m_description.style &= ~WS_VISIBLE;
}

UINT Window::CheckStateAfterClick() const
{
    // The arithmetic relies on BST_UNCHECKED, BST_CHECKED and BST_INDETERMINATE being 0, 1 and 2,
    // so 2 wraps to 0.
    if ((Style() & BS_TYPEMASK) == BS_AUTO3STATE)
        return (m_checkState + 1) % 3;
    return m_checkState == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
}

int Window::ClientWidth() const
{
    // A dialog spanning 100 to 500 with 4-pixel side borders has a client width of 392; borders
    // wider than the window give 0, not a negative size.
    return std::max(0, m_bounds.right - m_bounds.left - m_frame.left - m_frame.right);
}

int Window::ClientHeight() const
{
    return std::max(0, m_bounds.bottom - m_bounds.top - m_frame.top - m_frame.bottom);
}

RECT Window::ScreenRect()
{
    if (IsDialog())
        return m_bounds;
    // Control bounds start at the client area, so the dialog's corner and its frame are both
    // added: dialog left 100, frame left 4 and control left 10 give 114.
    const RECT& dialog = m_dialog->m_bounds;
    const LONG left = dialog.left + m_dialog->m_frame.left;
    const LONG top = dialog.top + m_dialog->m_frame.top;
    return {m_bounds.left + left, m_bounds.top + top, m_bounds.right + left, m_bounds.bottom + top};
}

void Window::End(INT_PTR result)
{
    m_ended = true;
    m_result = result;
}

std::size_t Window::ControlIndex(const Window* control) const
{
    for (std::size_t index = 0; index < m_controls.size(); ++index)
    {
        if (m_controls[index].get() == control)
            return index;
    }
    // The count doubles as "not found"; RadioGroup and NextTabStop both test for it.
    return m_controls.size();
}

std::vector<Window*> Window::RadioGroup()
{
    const std::vector<std::unique_ptr<Window>>& controls = Dialog().m_controls;
    std::size_t first = Dialog().ControlIndex(this);
    // A dialog is not in its own control list, so calling this on one gives an empty group.
    if (first == controls.size())
        return {};
    while (first > 0 && (controls[first]->Style() & WS_GROUP) == 0)
        --first;
    std::vector<Window*> group;
    for (std::size_t index = first; index < controls.size(); ++index)
    {
        // The first control is exempt because it usually carries WS_GROUP itself and would end the
        // group at once. Controls of other kinds inside the range are skipped without ending it.
        if (index > first && (controls[index]->Style() & WS_GROUP) != 0)
            break;
        if (IsRadio(*controls[index]))
            group.push_back(controls[index].get());
    }
    return group;
}

Window* Window::NextTabStop(const Window* from, bool previous) const
{
    const std::size_t count = m_controls.size();
    const std::size_t start = ControlIndex(from);
    for (std::size_t step = 1; step <= count; ++step)
    {
        std::size_t index = 0;
        if (start == count)
            index = previous ? count - step : step - 1;
        else
            index = previous ? (start + count - step) % count : (start + step) % count;
        // With five controls, going back from index 0 tries (0 + 5 - 1) % 5 = 4 first; adding the
        // count keeps the unsigned value from dropping below zero. The last step lands on the
        // starting control again, so a lone tab stop finds itself.
        if (m_controls[index]->IsTabStop())
            return m_controls[index].get();
    }
    return nullptr;
}
