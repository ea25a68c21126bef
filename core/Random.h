#pragma once
// The engine's random numbers: a 15-bit generator (0 to 32767) with a settable
// seed, as the game data expects, independent of the C library's rand().

// The next draw, 0 to 32767.
int EngineRand();

// Restarts the sequence; the sequence at program start is that of seed 1.
void EngineSeed(unsigned int seed);

// A fresh draw divided by 32767: 0 to 1, both ends included.
float RandomFraction();
