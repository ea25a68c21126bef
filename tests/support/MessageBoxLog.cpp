/*
 * Stores each reported message box as one record, oldest first.
 */
#include "tests/support/MessageBoxLog.h"

void MessageBoxLog::OnMessageBox(const std::string& text, const std::string& caption, UINT type)
{
    m_shown.push_back({text, caption, type});
}
