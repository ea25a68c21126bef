#pragma once
// Positions and sizes in screen files are written for a 1024 x 768 reference
// screen. An anchor word keeps an element at its reference distance from an
// edge or the centre of the real screen (g_ScreenWidth x g_ScreenHeight), and
// a stretched size scales with the real screen.

#include <string>

inline constexpr float kReferenceScreenWidth = 1024.0f;
inline constexpr float kReferenceScreenHeight = 768.0f;

// Moves (x, y) for the anchor word: "center", "lu", "ld", "ru", "rd", "cd" or
// "cu", compared exactly. Any other word leaves them unchanged and gives false.
bool ApplyAnchor(float& x, float& y, const std::string& word);

// Screen positions and sizes lie within +-kMaxScreenCoordinate pixels, so a
// quad placed at a position stays finite; NaN reads as 0.
inline constexpr float kMaxScreenCoordinate = 1.0e6f;
float ClampScreenCoordinate(float value);

// A width or height in reference pixels scaled to the real screen.
float StretchWidth(float width);
float StretchHeight(float height);
