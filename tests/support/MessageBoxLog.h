#pragma once
// Keeps every message box it is told of, in order. Install it with
// SetMessageBoxRecorder and remove it before it ends.

#include "platform/ui/MessageBoxRecorder.h"

#include <string>
#include <vector>

struct RecordedMessageBox
{
    std::string text;
    std::string caption;
    UINT type = 0;
};

class MessageBoxLog final : public MessageBoxRecorder
{
public:
    void OnMessageBox(const std::string& text, const std::string& caption, UINT type) override;

    const std::vector<RecordedMessageBox>& Shown() const { return m_shown; }
    void Clear() { m_shown.clear(); }

private:
    std::vector<RecordedMessageBox> m_shown;
};
