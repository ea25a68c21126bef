/*
 * Reports elapsed milliseconds on a steady clock, counted from this file's static initialisation.
 */
#include "platform/audio/MMSystem.h"

#include <chrono>

namespace
{

const std::chrono::steady_clock::time_point g_processStart = std::chrono::steady_clock::now();

} // namespace

DWORD timeGetTime()
{
    const auto elapsed = std::chrono::steady_clock::now() - g_processStart;
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    // Keeps the low 32 bits, so the count wraps to 0 after about 49.7 days.
    return static_cast<DWORD>(static_cast<std::uint64_t>(milliseconds));
}
