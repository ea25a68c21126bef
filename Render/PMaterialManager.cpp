/*
 * Turns names into an effect and a texture block, then searches a list of raw material pointers
 * for that pair and the id. The list stays valid because each material's destructor calls back
 * into RemoveMaterial.
 */
#include "Render/PMaterialManager.h"

#include "Render/PEffect.h"
#include "Render/PEffectManager.h"
#include "Render/PMaterial.h"
#include "Render/PTextureBlock.h"
#include "Render/PTextureManager.h"
#include "core/Globals.h"
#include "core/HeldObjects.h"

CPMaterialManager::~CPMaterialManager()
{
    while (!m_materials.empty())
    {
        CPMaterial* material = m_materials.front();
        // Taken off before it ends, so the callback from its destructor finds nothing left to
        // remove.
        m_materials.pop_front();
        EndOrQueue(material, IsHeld(material));
    }
    if (g_MaterialManager == this)
        g_MaterialManager = nullptr;
}

CPRefPtrT<CPMaterial> CPMaterialManager::GetMaterial(int id, const std::string& effectName,
                                                     const std::vector<std::string>& textureNames)
{
    const CPRefPtrT<CPEffect> effect = g_EffectManager->GetEffect(effectName);
    const CPRefPtrT<CPTextureBlock> block = g_TextureManager->GetTextureBlock(textureNames);
    for (CPMaterial* material : m_materials)
    {
        // Effect and block are compared by address, so sharing depends on their managers returning
        // the same objects again.
        if (material->GetId() == id && material->GetEffect() == effect.Get() &&
            material->GetTextureBlock() == block.Get())
            return material;
    }
    auto* material = new CPMaterial(id, effect.Get(), block.Get());
    m_materials.push_back(material);
    return material;
}

void CPMaterialManager::RemoveMaterial(const CPMaterial* material)
{
    m_materials.remove_if([material](const CPMaterial* listed) { return listed == material; });
}
