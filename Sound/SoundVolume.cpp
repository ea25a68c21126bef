/*
 * Turns a level into an attenuation by a fourth-power curve: 0.5 gives -437.5, returned as -437.
 */
#include "Sound/SoundVolume.h"

#include <cmath>
#include <limits>

LONG SoundVolumeFromLevel(float level)
{
    const double volume = -7000.0 * std::pow(1.0 - static_cast<double>(level), 4.0);
    // Negated so that a NaN, which fails every comparison, also takes this branch instead of
    // reaching the cast.
    if (!(volume >= std::numeric_limits<LONG>::min()))
        return std::numeric_limits<LONG>::min();
    return static_cast<LONG>(volume);
}
