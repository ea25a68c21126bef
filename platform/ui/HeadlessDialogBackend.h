#pragma once
// Dialogs without a display: the controls exist only as Window objects. A
// driver function plays the user once the dialog has been initialised; the
// messages it posts are then dispatched until the dialog ends or none remain.

#include "platform/ui/DialogBackend.h"
#include "platform/ui/WindowBackend.h"

class HeadlessDialogBackend : public DialogBackend
{
public:
    void SetDriver(HeadlessDialogDriver driver) { m_driver = std::move(driver); }
    void SetScreen(ScreenSize screen) { m_screen = screen; }

    void Create(Window& dialog) override;
    void RunModal(Window& dialog, Window* focus) override;
    void EndModal(Window& dialog) override;
    void Destroy(Window& dialog) override;
    void Refresh(Window& window) override;
    void MessagesPosted() override;
    ScreenSize Screen() override { return m_screen; }
    int ShowMessageBox(Window* owner, const std::string& text, const std::string& caption,
                       UINT type) override;
    bool AttachNativeChild(Window& host, void* widget, const RECT& area) override;

private:
    HeadlessDialogDriver m_driver;
    ScreenSize m_screen{1024, 768};
};
