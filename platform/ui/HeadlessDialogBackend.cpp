/*
 * Plays a modal dialog without drawing it: the driver runs to completion first, and the messages
 * it posted are dispatched only afterwards. The other operations here do nothing or return a fixed
 * answer.
 */
#include "platform/ui/HeadlessDialogBackend.h"

#include "platform/ui/DialogManager.h"

void HeadlessDialogBackend::Create(Window&) {}

void HeadlessDialogBackend::RunModal(Window& dialog, Window*)
{
    if (m_driver)
    {
        // A copy: the driver may replace itself.
        const HeadlessDialogDriver driver = m_driver;
        driver(dialog.Handle());
    }
    // Runs even when no driver is set, so messages already posted still get handled.
    DialogManager::Instance().DispatchPosted();
}

void HeadlessDialogBackend::EndModal(Window&) {}

void HeadlessDialogBackend::Destroy(Window&) {}

void HeadlessDialogBackend::Refresh(Window&) {}

void HeadlessDialogBackend::MessagesPosted() {}

int HeadlessDialogBackend::ShowMessageBox(Window*, const std::string&, const std::string&, UINT)
{
    return IDOK;
}

bool HeadlessDialogBackend::AttachNativeChild(Window&, void*, const RECT&)
{
    return false;
}
