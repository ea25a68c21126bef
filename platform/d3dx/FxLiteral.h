#pragma once
// Integer number tokens of effect text.

#include <cstdint>
#include <string_view>

// A decimal, hexadecimal (0x) or octal (leading 0) integer with optional u/l
// suffixes; false when the token is no integer or exceeds int64_t.
bool FxIntegerLiteral(std::string_view text, std::int64_t* value);
