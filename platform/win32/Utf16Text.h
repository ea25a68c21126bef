#pragma once
// Wide (UTF-16) text of the Windows calls as UTF-8, the text of the Linux
// calls beneath them.

#include <optional>
#include <string>
#include <string_view>

// What becomes of a surrogate without its other half.
enum class UnpairedSurrogate
{
    Replace, // U+FFFD takes its place
    Refuse,  // the conversion fails
};

// The text as UTF-8; nullopt only when an unpaired surrogate is refused.
std::optional<std::string> Utf16ToUtf8(std::u16string_view text, UnpairedSurrogate unpaired);
