#pragma once
// The race HUD screen of the script tests, "Data\Interface\hud1024.int": every
// window the HUD functions switch, each with its own 8 x 8 texture rectangle
// so a drawn quad tells which window it is, the slot windows in a row at the
// bottom, and the texts "life", "time", "kills" and "mines" in the font "f".

#include "gui/PFont.h"

#include <cstddef>
#include <string>
#include <vector>

namespace hud_screen
{

constexpr float kTextureSize = 1024.0f;
constexpr float kWindowSize = 8.0f;

// The windows of the screen in file order (the "cursor" window comes last).
const std::vector<std::string>& WindowNames();
// The screen file's text.
std::string File();
// Where the window of that name sits, as the screen stores it.
float WindowX(const std::string& name);
float WindowY(const std::string& name);
// The window a drawn quad shows, by the left texture coordinate of its first
// vertex; "" for none.
std::string WindowOfTexture(float u);
// Every glyph 10 pixels wide, 16 high.
CPFont* EvenFont();

} // namespace hud_screen
