#pragma once
// Volumes in hundredths of a decibel, as DirectSound and DirectShow take
// them, as linear gains.

#include "platform/win32/Win32Types.h"

#include <cmath>

// 10 ^ (hundredths / 2000): 0 gives 1, -10000 (-100 dB) gives 0.00001.
inline double GainOfHundredthsOfDecibel(LONG hundredthsOfDecibel)
{
    return std::pow(10.0, hundredthsOfDecibel / 2000.0);
}
