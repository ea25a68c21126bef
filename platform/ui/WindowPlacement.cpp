/*
 * Centres a window using its current size: one 400 pixels wide on a 1024-pixel screen gets left
 * edge 312.
 */
#include "platform/ui/WindowPlacement.h"

#include "platform/ui/Dialogs.h"

void CentreOnScreen(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    MoveWindow(window, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height, TRUE);
}
