#pragma once
// The wave format record of the multimedia and DirectSound calls.

#include "platform/win32/Win32Types.h"

inline constexpr WORD WAVE_FORMAT_PCM = 1;

// Laid out as the 18-byte record of the files; cbSize extra bytes follow it
// in memory for formats other than PCM.
#pragma pack(push, 1)
struct WAVEFORMATEX
{
    WORD wFormatTag = 0;
    WORD nChannels = 0;
    DWORD nSamplesPerSec = 0;
    DWORD nAvgBytesPerSec = 0;
    WORD nBlockAlign = 0;
    WORD wBitsPerSample = 0;
    WORD cbSize = 0;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);

using LPWAVEFORMATEX = WAVEFORMATEX*;
using LPCWAVEFORMATEX = const WAVEFORMATEX*;
