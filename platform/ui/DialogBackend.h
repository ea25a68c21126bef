#pragma once
// What the dialog manager needs from a place to show dialogs: the headless
// backend keeps everything as data, the GTK backend builds real windows.
// The Window objects hold the state; a backend mirrors it.

#include "platform/ui/Window.h"

#include <string>

struct ScreenSize
{
    int width = 0;
    int height = 0;
};

class DialogBackend
{
public:
    virtual ~DialogBackend() = default;

    // Builds the dialog and its controls without showing them.
    virtual void Create(Window& dialog) = 0;
    // Shows the dialog and runs until it has ended or nothing more can
    // happen. `focus` (may be null) gets the keyboard focus.
    virtual void RunModal(Window& dialog, Window* focus) = 0;
    // Wakes the modal loop of a dialog that has just ended.
    virtual void EndModal(Window& dialog) = 0;
    virtual void Destroy(Window& dialog) = 0;
    // Shows the current state of a dialog or control.
    virtual void Refresh(Window& window) = 0;
    // Messages were posted: have the dialog manager dispatch them soon.
    virtual void MessagesPosted() = 0;
    virtual ScreenSize Screen() = 0;
    virtual int ShowMessageBox(Window* owner, const std::string& text, const std::string& caption,
                               UINT type) = 0;
    // Places a native widget over `area` (client coordinates of `host`).
    virtual bool AttachNativeChild(Window& host, void* widget, const RECT& area) = 0;
};
