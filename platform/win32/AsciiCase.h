#pragma once
// Case changes and case-insensitive comparisons of ASCII letters only, the
// same in every locale: bytes other than 'A'-'Z' and 'a'-'z' (digits,
// punctuation, bytes above 127) are never changed and match only themselves.

#include <string>
#include <string_view>

char ToLowerAscii(char c);
char ToUpperAscii(char c);
std::string ToLowerAscii(std::string_view text);

bool EqualsIgnoringCase(std::string_view a, std::string_view b);
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix);
bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix);
