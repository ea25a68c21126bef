/*
 * Binds an effect and a texture block to an id, and takes itself off the global manager's list on
 * destruction.
 */
#include "Render/PMaterial.h"

#include "Render/PEffect.h"
#include "Render/PMaterialManager.h"
#include "Render/PTextureBlock.h"
#include "core/Globals.h"

CPMaterial::CPMaterial() : m_render(g_Render) {}

CPMaterial::CPMaterial(int id, CPEffect* effect, CPTextureBlock* textureBlock)
    : m_render(g_Render), m_effect(effect), m_textureBlock(textureBlock), m_id(id)
{
}

CPMaterial::~CPMaterial()
{
    // The manager nulls this global when it ends, so a material that outlives it skips the
    // removal.
    if (g_MaterialManager != nullptr)
        g_MaterialManager->RemoveMaterial(this);
}

unsigned int CPMaterial::GetInstanceSize() const
{
    return sizeof(CPMaterial);
}

std::string CPMaterial::GetTypeName() const
{
    return "CPMaterial - " + (m_effect ? m_effect->GetName() : std::string());
}

CPEffect* CPMaterial::GetEffect() const
{
    return m_effect.Get();
}

CPTextureBlock* CPMaterial::GetTextureBlock() const
{
    return m_textureBlock.Get();
}
