#pragma once
// The local wall-clock time as Win32 hands it out: eight 16-bit fields.

#include "platform/win32/Win32Types.h"

struct SYSTEMTIME
{
    WORD wYear = 0;
    WORD wMonth = 0;     // 1 = January
    WORD wDayOfWeek = 0; // 0 = Sunday
    WORD wDay = 0;
    WORD wHour = 0;
    WORD wMinute = 0;
    WORD wSecond = 0;
    WORD wMilliseconds = 0;
};

// Fills `time` with the current local date and time; a null pointer is ignored.
void GetLocalTime(SYSTEMTIME* time);
