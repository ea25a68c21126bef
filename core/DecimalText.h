#pragma once
// Numbers as the game's commands carry them: fixed with two decimals, the
// same in every locale.

#include <string>

// The value as "%.2f" prints it in the "C" locale.
std::string TwoDecimals(float value);
