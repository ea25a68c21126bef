#pragma once
// The file a UTF-16 path written the Windows way names on this system.

#include "platform/win32/Win32Types.h"

#include <string>

// E_POINTER for a null path, E_INVALIDARG for one longer than 32767 units or
// with an unpaired surrogate, VFW_E_NOT_FOUND when no regular file is there;
// else S_OK with the resolved path in UTF-8.
HRESULT MediaFilePath(const WCHAR* file, std::string& path);
