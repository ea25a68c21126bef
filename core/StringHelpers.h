#pragma once
// Small string helpers shared by the text loaders. Character tests take the
// byte as unsigned, so text with bytes above 127 is safe.

#include <string>

bool IsSpace(char c);
void Trim(std::string& text);
bool IsNumber(const std::string& text);
bool IsInteger(const std::string& text);
// In-place lower case of the ASCII letters only (names and keywords).
void ToLower(std::string& text);
// In-place upper case in the game's text code page, Windows-1251
// (CharUpperBuffA): the ASCII and the Cyrillic letters.
void ToUpper(std::string& text);
