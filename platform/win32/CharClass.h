#pragma once
// Character classes of single-byte text. The stand-in classifies by the "C"
// locale whatever the desktop's locale is: the ASCII letters and digits are
// alphanumeric, every other byte (bytes above 127 included) is not.

#include "platform/win32/Win32Types.h"

BOOL IsCharAlphaNumericA(char ch);
