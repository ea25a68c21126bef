/*
 * Generates the HUD screen file's text and answers lookups about it from one shared list of window
 * names. A window's index in that list fixes its texture rectangle and, outside the bottom row,
 * its grid place, so the file and the lookups agree without a second table. Reordering the list
 * moves windows but keeps both sides in step.
 */
#include "tests/script/HudScreen.h"

#include <cmath>

namespace hud_screen
{

namespace
{

std::vector<std::string> MakeWindowNames()
{
    std::vector<std::string> names = {
        "krest",        "steel",        "engine1",       "engine2",  "laser",    "laser2",
        "noequipment1", "noequipment2", "nosuper1",      "nosuper2", "nosuper3", "super1",
        "super2",       "super3",       "slot1",         "slot2",    "slot3",    "mgun",
        "mgun_off",     "rlauncher",    "rlauncher_off", "no_mina",  "mines",    "mine1"};
    for (int i = 1; i <= 17; ++i)
        names.push_back("bullet" + std::to_string(i));
    for (int i = 1; i <= 12; ++i)
        names.push_back("overheat" + std::to_string(i));
    names.push_back("cursor");
    return names;
}

std::size_t IndexOf(const std::string& name)
{
    const std::vector<std::string>& names = WindowNames();
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        if (names[i] == name)
            return i;
    }
    // An unknown name gets the index past the end, so WindowX and WindowY return the next free
    // grid place instead of failing.
    return names.size();
}

// The slot windows and "no_mina" stand in a row at the bottom; the others in
// a grid above, each apart from every other.
float FileX(std::size_t index, const std::string& name)
{
    // The last character is the slot number: "slot2" stands at x = 200.
    if (name.rfind("slot", 0) == 0)
        return 100.0f * static_cast<float>(name.back() - '0');
    if (name == "no_mina")
        return 400.0f;
    // Twenty columns, 40 apart, for windows 8 wide: index 21 lands at x = 60, y = 60.
    return 20.0f + 40.0f * static_cast<float>(index % 20);
}

float FileY(std::size_t index, const std::string& name)
{
    if (name.rfind("slot", 0) == 0 || name == "no_mina")
        return 700.0f;
    return 20.0f + 40.0f * static_cast<float>(index / 20);
}

} // namespace

const std::vector<std::string>& WindowNames()
{
    static const std::vector<std::string> names = MakeWindowNames();
    return names;
}

std::string File()
{
    std::string text = "hud_events\nhud.tga,1024,1024\nlight,off,0,0,0,0,0,0\n";
    const std::vector<std::string>& names = WindowNames();
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        // The rectangle's left edge is 8 * (i + 1), so the first window starts at 8 and a texture
        // coordinate of 0 belongs to no window.
        text += "window\n" + names[i] + " " + std::to_string(FileX(i, names[i])) + "," +
                std::to_string(FileY(i, names[i])) + ",8,8," + std::to_string(8 * (i + 1)) +
                ",0,8,8\n";
    }
    return text + "text\nlife f,20,740,none\ntext\ntime f,500,10,none\n"
                  "text\nkills f,900,10,none\ntext\nmines f,440,700,none\n";
}

float WindowX(const std::string& name)
{
    return FileX(IndexOf(name), name) - 0.5f;
}

float WindowY(const std::string& name)
{
    return FileY(IndexOf(name), name) - 0.5f;
}

std::string WindowOfTexture(float u)
{
    // Undoes the left edge written by File: 16 / 1024 gives 2 - 1 = 1, the second window, and 0
    // gives -1, hence an empty name. Rounding absorbs small float errors in u.
    const long slot = std::lround(u * kTextureSize / kWindowSize) - 1;
    const std::vector<std::string>& names = WindowNames();
    return slot >= 0 && static_cast<std::size_t>(slot) < names.size()
               ? names[static_cast<std::size_t>(slot)]
               : std::string();
}

CPFont* EvenFont()
{
    auto* font = new CPFont;
    for (int code = 0; code < CPFont::kGlyphCount; ++code)
        font->SetWidth(static_cast<unsigned char>(code), 10.0f);
    font->SetLineHeight(16.0f);
    return font;
}

} // namespace hud_screen
