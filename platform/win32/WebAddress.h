#pragma once
// Tests for web addresses: "http://" and "https://", the scheme in any case.

#include <string_view>

// True when the text begins with "http://" or "https://"; nothing else is looked at.
bool HasWebScheme(std::string_view text);

// True for an address with a web scheme, something after the scheme and no
// blanks or control characters anywhere.
bool IsWebAddress(std::string_view address);
