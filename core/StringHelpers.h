#pragma once
// Small string helpers shared by the text loaders. Character tests take the
// byte as unsigned, so text with bytes above 127 is safe.

#include <string>

bool IsSpace(char c);
void Trim(std::string& text);
bool IsNumber(const std::string& text);
bool IsInteger(const std::string& text);
// In-place case changes of the ASCII letters only.
void ToLower(std::string& text);
void ToUpper(std::string& text);
