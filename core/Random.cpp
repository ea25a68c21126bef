#include "core/Random.h"

#include <cstdint>

namespace
{

// Linear congruential generator; the draw is bits 16 to 30 of the state.
std::uint32_t g_RandomState = 1;

} // namespace

int EngineRand()
{
    g_RandomState = g_RandomState * 214013u + 2531011u;
    return static_cast<int>((g_RandomState >> 16) & 0x7FFFu);
}

void EngineSeed(unsigned int seed)
{
    g_RandomState = seed;
}

float RandomFraction()
{
    return static_cast<float>(EngineRand()) / 32767.0f;
}
