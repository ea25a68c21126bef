#pragma once
// GetModuleFileNameA for the program itself (a null module).

#include "platform/win32/Win32Types.h"

// Writes the program's full path; returns its length, or `size` when the
// path was cut to fit (still terminated), or 0 on failure.
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);
