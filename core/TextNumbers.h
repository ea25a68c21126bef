#pragma once
// Numbers at the start of the fields of the game-data and screen files, read the
// way the C library's atoi and atof read them but always in the "C" locale:
// leading white space, an optional sign, then as many characters as form a
// number; anything after is ignored.

#include <cstdint>
#include <optional>
#include <string_view>

// The leading integer, clamped to the 32-bit range; 0 when there is none.
std::int32_t TextToInt(std::string_view text);
// The leading number when there is one and it is finite as a float.
std::optional<float> TextToFiniteFloat(std::string_view text);
// TextToFiniteFloat, 0 when there is no finite number.
float TextToFloat(std::string_view text);
