#pragma once
// Told of every message box that MessageBoxA shows, on either backend, before
// it is shown. Installed on the dialog manager; without one nothing is kept.

#include "platform/win32/Win32Types.h"

#include <string>

class MessageBoxRecorder
{
public:
    virtual ~MessageBoxRecorder() = default;

    virtual void OnMessageBox(const std::string& text, const std::string& caption, UINT type) = 0;
};
