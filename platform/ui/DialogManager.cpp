/*
 * Runs modal dialogs from registered templates and routes messages between their windows, the
 * dialog procedures and a display backend. RunModal builds the window tree, keeps it on a stack of
 * running dialogs while the backend loops, and returns the result stored by EndDialog. Sent
 * messages are handled at once; posted ones wait in a queue until DispatchPosted delivers them.
 * Changes to control state go into the Window first and are then mirrored by its backend. GTK is
 * used when requested and available, headless otherwise.
 */
#include "platform/ui/DialogManager.h"

#include "platform/ui/DialogLayout.h"
#include "platform/ui/GtkDialogBackend.h"
#include "platform/ui/HeadlessDialogBackend.h"

namespace
{

constexpr INT_PTR kDialogFailed = -1;

bool IsIntegerResource(LPCSTR name)
{
    // Win32 passes a numeric resource id in the pointer itself, so values up to 0xFFFF are ids and
    // must not be dereferenced as text.
    return reinterpret_cast<std::uintptr_t>(name) <= 0xFFFF;
}

LPARAM HandleParam(Window* window)
{
    return window != nullptr ? reinterpret_cast<LPARAM>(window->Handle()) : 0;
}

} // namespace

DialogManager::DialogManager() : m_headless(std::make_unique<HeadlessDialogBackend>()) {}

DialogManager::~DialogManager() = default;

DialogManager& DialogManager::Instance()
{
    static DialogManager manager;
    return manager;
}

void DialogManager::RegisterTemplate(HINSTANCE module, int resourceId, const DialogTemplate& dialog)
{
    // Registering the same module and id again replaces the earlier template.
    m_templates[{module, resourceId}] = dialog;
}

const DialogTemplate* DialogManager::FindTemplate(HINSTANCE module, LPCSTR templateName) const
{
    if (!IsIntegerResource(templateName))
        return nullptr;
    const int id = static_cast<int>(reinterpret_cast<std::uintptr_t>(templateName));
    const auto found = m_templates.find({module, id});
    return found != m_templates.end() ? &found->second : nullptr;
}

std::unique_ptr<Window> DialogManager::BuildDialog(const DialogTemplate& dialog, DLGPROC procedure)
{
    const DialogLayout layout(dialog);
    auto window =
        std::make_unique<Window>(dialog, procedure, layout.DialogBounds(), layout.FrameInsets());
    for (const DialogControl& control : dialog.controls)
        window->AddControl(control, layout.ControlBounds(control));
    return window;
}

INT_PTR DialogManager::RunModal(HINSTANCE module, LPCSTR templateName, DLGPROC procedure,
                                LPARAM initParam)
{
    const DialogTemplate* found = FindTemplate(module, templateName);
    if (found == nullptr || procedure == nullptr)
        return kDialogFailed;
    // The procedure may register templates while the dialog runs. This copy keeps the dialog's own
    // template unchanged, and being declared before the window it also outlives it.
    const DialogTemplate dialogTemplate = *found;
    DialogBackend& backend = Backend();
    std::unique_ptr<Window> dialog = BuildDialog(dialogTemplate, procedure);
    dialog->SetBackend(&backend);
    backend.Create(*dialog);
    // Pushed before WM_INITDIALOG is sent, so a quit request or a nested dialog raised from there
    // already finds this one on the stack.
    m_running.push_back(dialog.get());

    Window* firstTabStop = dialog->NextTabStop(nullptr, false);
    // A non-zero answer lets the first tab stop take the focus; zero means the procedure has dealt
    // with focus itself.
    const LRESULT wantsFocus =
        Send(*dialog, WM_INITDIALOG, static_cast<WPARAM>(HandleParam(firstTabStop)), initParam);
    // A procedure may end the dialog during initialisation, in which case it is never shown and
    // the loop is not entered.
    if (!dialog->Ended())
    {
        dialog->SetVisible(true);
        backend.RunModal(*dialog, wantsFocus != 0 ? firstTabStop : nullptr);
    }

    // Removing the last entry is enough because nested calls return innermost first, each having
    // taken off its own dialog.
    m_running.pop_back();
    backend.Destroy(*dialog);
    return dialog->Ended() ? dialog->Result() : kDialogFailed;
}

void DialogManager::EndDialog(Window& dialog, INT_PTR result)
{
    // The result is recorded before the loop is woken, so the loop finds the dialog ended.
    // RunModal's own frame does the destroying later.
    dialog.End(result);
    if (dialog.Backend() != nullptr)
        dialog.Backend()->EndModal(dialog);
}

void DialogManager::RequestQuit()
{
    // The loop runs over a copy, so it does not depend on the stack staying unchanged while
    // dialogs are being ended.
    const std::vector<Window*> running = m_running;
    for (Window* dialog : running)
        EndDialog(*dialog, 0);
}

LRESULT DialogManager::Send(Window& window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (window.IsDialog())
        return SendToDialog(window, message, wParam, lParam);
    return SendToControl(window, message, wParam);
}

LRESULT DialogManager::SendToDialog(Window& dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    const INT_PTR handled = dialog.Procedure()(dialog.Handle(), message, wParam, lParam);
    // A dialog's default answer to a close request is a cancel command,
    // unless its cancel button is disabled.
    if (message == WM_CLOSE && handled == 0)
    {
        // The cancel command is posted, not sent, so it reaches the procedure only after this
        // close message has returned. Without a cancel button it still goes out, with a zero
        // handle.
        Window* cancel = dialog.FindControl(IDCANCEL);
        if (cancel == nullptr || cancel->Enabled())
            Post(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), HandleParam(cancel));
    }
    return handled;
}

LRESULT DialogManager::SendToControl(Window& control, UINT message, WPARAM wParam)
{
    switch (message)
    {
    case BM_GETCHECK:
        return control.CheckState();
    case BM_SETCHECK:
        SetCheck(control, static_cast<UINT>(wParam));
        return 0;
    case BM_CLICK:
        Click(control);
        return 0;
    default:
        return 0;
    }
}

void DialogManager::SetCheck(Window& control, UINT state)
{
    const bool checkable =
        control.Kind() == ControlKind::CheckBox || control.Kind() == ControlKind::RadioButton;
    // The state is unsigned, so a negative value cast by the caller turns into a large one and is
    // refused here as well.
    if (!checkable || state > BST_INDETERMINATE)
        return;
    if (control.Kind() == ControlKind::RadioButton && state == BST_INDETERMINATE)
        return;
    control.SetCheckState(state);
    Refresh(control);
}

void DialogManager::Post(Window& window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The handle is stored rather than a pointer, so a window that is gone by dispatch time can be
    // detected by lookup.
    m_posted.push_back({window.Handle(), message, wParam, lParam});
    if (window.Backend() != nullptr)
        window.Backend()->MessagesPosted();
}

bool DialogManager::Running() const
{
    // Only the innermost dialog counts: once it has ended, dispatching pauses even if outer
    // dialogs are still open.
    return !m_running.empty() && !m_running.back()->Ended();
}

void DialogManager::DispatchPosted()
{
    // Checked again after every message, because a handler may end the dialog. What is left stays
    // queued for the dialog beneath it.
    while (Running() && !m_posted.empty())
    {
        const PostedMessage posted = m_posted.front();
        // Taken off before sending: a handler that opens another dialog can re-enter this loop and
        // must not meet the same message again.
        m_posted.pop_front();
        if (Window* window = Window::FromHandle(posted.window))
            Send(*window, posted.message, posted.wParam, posted.lParam);
    }
}

void DialogManager::Click(Window& control)
{
    if (control.IsDialog() || !control.Visible() || !control.Enabled())
        return;
    if (control.Kind() == ControlKind::CheckBox)
        SetCheck(control, control.CheckStateAfterClick());
    if (control.Kind() == ControlKind::RadioButton)
    {
        // Clicking the second of three radio buttons sets the group to unchecked, checked,
        // unchecked. This precedes the command below, so the procedure reads the new states.
        for (Window* member : control.RadioGroup())
            SetCheck(*member, member == &control ? BST_CHECKED : BST_UNCHECKED);
    }
    if (control.Kind() == ControlKind::GroupBox || control.Kind() == ControlKind::Static)
        return;
    // The id fills the low word and the notification the high word, so only the lower 16 bits of
    // an id arrive.
    Send(control.Dialog(), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(control.Id()), BN_CLICKED),
         HandleParam(&control));
}

void DialogManager::RequestClose(Window& dialog)
{
    Send(dialog, WM_CLOSE, 0, 0);
}

void DialogManager::SendCommand(Window& dialog, int id)
{
    // Unlike Click, this does not look at visibility or the enabled state, and an id without a
    // control is still sent, with a zero handle.
    Send(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
         HandleParam(dialog.FindControl(id)));
}

void DialogManager::Refresh(Window& window)
{
    if (window.Backend() != nullptr)
        window.Backend()->Refresh(window);
}

int DialogManager::ShowMessageBox(Window* owner, const std::string& text,
                                  const std::string& caption, UINT type)
{
    // The recorder is told before the box appears; it only observes, and the answer still comes
    // from the backend.
    if (m_messageBoxRecorder != nullptr)
        m_messageBoxRecorder->OnMessageBox(text, caption, type);
    return Backend().ShowMessageBox(owner, text, caption, type);
}

void DialogManager::SetBackendKind(WindowBackendKind kind)
{
    // Takes effect at the next backend choice; a dialog already running keeps the backend it was
    // given.
    m_requested = kind;
}

WindowBackendKind DialogManager::ActiveBackendKind()
{
    // The request is tested first, so asking for headless never starts an attempt to bring up GTK.
    if (m_requested == WindowBackendKind::Headless || !GtkUsable())
        return WindowBackendKind::Headless;
    return WindowBackendKind::Gtk;
}

DialogBackend& DialogManager::Backend()
{
    // An active kind of Gtk implies that creation succeeded, so the pointer is not null here.
    if (ActiveBackendKind() == WindowBackendKind::Gtk)
        return *m_gtk;
    return *m_headless;
}

bool DialogManager::GtkUsable()
{
    if (!m_gtkTried)
    {
        // Creation is tried once, and a failure is remembered as a null pointer, so later calls
        // fall back to headless without trying again.
        m_gtkTried = true;
        m_gtk = GtkDialogBackend::TryCreate();
    }
    return m_gtk != nullptr;
}
