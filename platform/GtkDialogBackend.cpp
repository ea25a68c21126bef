/*
 * Offers no GTK dialogs: TryCreate gives null on every call.
 */
#include "platform/GtkDialogBackend.h"

std::unique_ptr<GtkDialogBackend> GtkDialogBackend::TryCreate()
{
    return nullptr;
}
