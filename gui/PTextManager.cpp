/*
 * Keeps interface fonts by name and deletes those still alive when they are replaced or the
 * manager ends; LoadFont builds a font from a file and hands it to AddFont.
 */
#include "gui/PTextManager.h"

#include "Render/PMaterialManager.h"
#include "core/Globals.h"
#include "gui/PFontFile.h"

#include <memory>

namespace
{

// Ends a font that the manager owned, when it still lives.
void EndFont(CPHeldRef<CPFont>& entry)
{
    CPFont* font = entry.Get();
    entry = nullptr;
    delete font;
}

} // namespace

CPTextManager::~CPTextManager()
{
    for (auto& [name, font] : m_fonts)
        EndFont(font);
    m_fonts.clear();
    if (g_TextManager == this)
        g_TextManager = nullptr;
}

bool CPTextManager::LoadFont(const std::string& fontName, const std::string& fileName)
{
    CPFontFile file;
    if (!file.Load(fileName))
        return false;
    auto font = std::make_unique<CPFont>();
    file.ApplyTo(*font);
    if (g_MaterialManager != nullptr)
        font->SetMaterial(
            g_MaterialManager->GetMaterial(kFontMaterialId, kFontEffect, {file.GetTexture()})
                .Get());
    // Ownership passes to the map only here; until then the font ends with this scope if a step
    // throws.
    AddFont(fontName, font.release());
    return true;
}

void CPTextManager::AddFont(const std::string& fontName, CPFont* font)
{
    if (font == nullptr)
        return;
    CPHeldRef<CPFont>& entry = m_fonts[fontName];
    // Without this return, storing the same font again would delete the very font being stored.
    if (entry.Get() == font)
        return;
    EndFont(entry);
    entry = font;
}

CPFont* CPTextManager::FindFont(const std::string& fontName) const
{
    const auto found = m_fonts.find(fontName);
    return found != m_fonts.end() ? found->second.Get() : nullptr;
}
