#pragma once
// The volume curve of sound effects and music: a level from 0 (silent) to 1
// (full) as a DirectSound volume in hundredths of a decibel,
// -7000 x (1 - level)^4 truncated toward zero. Levels outside 0..1 are not
// clamped; a result below the 32-bit range (or a NaN level) gives LONG's
// lowest value, which DirectSound refuses.

#include "platform/win32/Win32Types.h"

LONG SoundVolumeFromLevel(float level);
