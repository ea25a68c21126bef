#pragma once
// Runs dialogs from registered templates: builds the Window objects, picks a
// backend, delivers messages to dialog procedures (sent at once or posted to
// a queue) and does what a Win32 dialog manager does on the procedure's
// behalf. One instance per program.

#include "platform/ui/DialogBackend.h"
#include "platform/ui/MessageBoxRecorder.h"
#include "platform/ui/WindowBackend.h"

#include <deque>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class HeadlessDialogBackend;

class DialogManager
{
public:
    static DialogManager& Instance();
    DialogManager(const DialogManager&) = delete;
    DialogManager& operator=(const DialogManager&) = delete;

    void RegisterTemplate(HINSTANCE module, int resourceId, const DialogTemplate& dialog);
    INT_PTR RunModal(HINSTANCE module, LPCSTR templateName, DLGPROC procedure, LPARAM initParam);
    void EndDialog(Window& dialog, INT_PTR result);
    // Ends every running dialog with 0.
    void RequestQuit();

    LRESULT Send(Window& window, UINT message, WPARAM wParam, LPARAM lParam);
    void Post(Window& window, UINT message, WPARAM wParam, LPARAM lParam);
    // Delivers posted messages until the innermost running dialog has ended.
    void DispatchPosted();

    // What the user does.
    void Click(Window& control);
    void RequestClose(Window& dialog);
    void SendCommand(Window& dialog, int id);

    // Shows a changed window through its backend.
    void Refresh(Window& window);

    int ShowMessageBox(Window* owner, const std::string& text, const std::string& caption,
                       UINT type);
    // Null removes the recorder.
    void SetMessageBoxRecorder(MessageBoxRecorder* recorder) { m_messageBoxRecorder = recorder; }

    void SetBackendKind(WindowBackendKind kind);
    WindowBackendKind ActiveBackendKind();
    DialogBackend& Backend();
    HeadlessDialogBackend& Headless() { return *m_headless; }

private:
    struct PostedMessage
    {
        HWND window;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };

    DialogManager();
    ~DialogManager();
    const DialogTemplate* FindTemplate(HINSTANCE module, LPCSTR templateName) const;
    std::unique_ptr<Window> BuildDialog(const DialogTemplate& dialog, DLGPROC procedure);
    LRESULT SendToControl(Window& control, UINT message, WPARAM wParam);
    LRESULT SendToDialog(Window& dialog, UINT message, WPARAM wParam, LPARAM lParam);
    void SetCheck(Window& control, UINT state);
    bool Running() const;
    bool GtkUsable();

    std::map<std::pair<HINSTANCE, int>, DialogTemplate> m_templates;
    std::deque<PostedMessage> m_posted;
    std::vector<Window*> m_running;
    MessageBoxRecorder* m_messageBoxRecorder = nullptr;
    WindowBackendKind m_requested = WindowBackendKind::Automatic;
    std::unique_ptr<HeadlessDialogBackend> m_headless;
    std::unique_ptr<DialogBackend> m_gtk;
    bool m_gtkTried = false;
};
