#pragma once
// The fonts of the interface texts by name (g_TextManager). The manager owns
// its fonts; the map holds a reference to each, checked by serial, so a font
// ended elsewhere reads as none. Fonts still listed when the manager ends are
// ended; then the manager clears g_TextManager when it points here.

#include "core/PHeldRef.h"
#include "core/PRefPtr.h"
#include "gui/PFont.h"

#include <cstddef>
#include <string>
#include <unordered_map>

class CPTextManager
{
public:
    // The material class number of font materials, drawn with "interface.fx".
    static constexpr int kFontMaterialId = 250;
    static constexpr const char* kFontEffect = "interface.fx";

    CPTextManager() = default;
    ~CPTextManager();
    CPTextManager(const CPTextManager&) = delete;
    CPTextManager& operator=(const CPTextManager&) = delete;

    // Reads the font file (see CPFontFile) and stores a new font under
    // `fontName`, replacing an earlier one, with the material of its texture
    // from g_MaterialManager (none when there is no manager). False, with the
    // map unchanged, when the file is refused.
    bool LoadFont(const std::string& fontName, const std::string& fileName);
    // Stores the font under the name, replacing (and ending) an earlier one;
    // the manager owns it from now on. A null font is ignored.
    void AddFont(const std::string& fontName, CPFont* font);
    // The live font stored under the name, or null. Looking a name up never
    // adds an entry.
    CPFont* FindFont(const std::string& fontName) const;
    std::size_t FontCount() const { return m_fonts.size(); }

private:
    std::unordered_map<std::string, CPHeldRef<CPFont>> m_fonts;
};
