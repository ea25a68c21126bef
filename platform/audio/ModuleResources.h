#pragma once
// Resources of the program's own module: named blocks of bytes of a named
// type, found without regard to case. The program registers its resources
// once at start-up (the module links none by itself); a registered block
// stays valid until the process ends.

#include "platform/win32/Win32Types.h"

#include <string>

struct HRSRC__;
struct HGLOBAL__;
using HRSRC = HRSRC__*;
using HGLOBAL = HGLOBAL__*;

// Null when `module` is not the program's own (null) module, or when no
// resource has this name and type.
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
HRSRC FindResource(HMODULE module, LPCSTR name, LPCSTR type);
// Null for a handle that FindResource did not give.
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
// 0 for a handle that FindResource did not give.
DWORD SizeofResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL loaded);

// Adds a resource to the program's module. False, changing nothing, when one
// with this name and type exists (its handles and bytes stay valid).
bool RegisterModuleResource(const std::string& name, const std::string& type,
                            const std::string& bytes);
