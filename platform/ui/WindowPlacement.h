#pragma once
// Placing top-level windows on the screen.

#include "platform/win32/Win32Types.h"

// Moves the window, its size kept, to the middle of the screen. The offsets
// are truncating halves, negative on a screen smaller than the window.
void CentreOnScreen(HWND window);
