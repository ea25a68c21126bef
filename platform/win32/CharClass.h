#pragma once
// Character classes and case of single-byte text in the system's ANSI code
// page, which for this game is Windows-1251 (Cyrillic), whatever the
// desktop's locale is: the ASCII letters and digits and the letters of
// Windows-1251 (0xC0-0xFF, Ё/ё 0xA8/0xB8 and the other Slavic letters of
// 0x80-0xBF, and µ 0xB5) are alphanumeric; every other byte is not.

#include "platform/win32/Win32Types.h"

BOOL IsCharAlphaNumericA(char ch);
// Upper-cases `length` bytes in place; bytes without an upper-case letter of
// their own stay. Returns `length`.
DWORD CharUpperBuffA(char* text, DWORD length);
