#pragma once
// The launcher's entry point.

#include "platform/win32/Win32Types.h"

// Runs the launcher between CoInitialize and CoUninitialize; returns 0.
int WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand);
