#pragma once
// Dialogs as real GTK 3 windows.

#include "platform/DialogBackend.h"

#include <memory>

class GtkDialogBackend : public DialogBackend
{
public:
    // Null when no display is available or GTK cannot start.
    static std::unique_ptr<GtkDialogBackend> TryCreate();
};
