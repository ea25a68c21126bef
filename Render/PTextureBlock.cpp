/*
 * Holds a fixed, ordered list of textures by reference and compares it with other lists. The
 * references are taken in the constructor and dropped in the destructor, which then signs off from
 * the texture manager if there still is one.
 */
#include "Render/PTextureBlock.h"

#include "Render/PTexture.h"
#include "Render/PTextureManager.h"
#include "core/Globals.h"

#include <algorithm>

CPTextureBlock::CPTextureBlock(const std::vector<CPTexture*>& textures)
    : m_textures(textures.begin(), textures.end())
{
}

CPTextureBlock::~CPTextureBlock()
{
    m_textures.clear();
    if (g_TextureManager != nullptr)
        g_TextureManager->RemoveTextureBlock(this);
}

unsigned int CPTextureBlock::GetInstanceSize() const
{
    return sizeof(CPTextureBlock);
}

std::string CPTextureBlock::GetTypeName() const
{
    return "CPTextureBlock";
}

CPTexture* CPTextureBlock::GetTexture(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_textures[static_cast<std::size_t>(index)].Get();
}

bool CPTextureBlock::Holds(const std::vector<CPTexture*>& textures) const
{
    // Compares pointers, not names. Giving both ends makes lists of different length unequal; the
    // same textures in another order do not match either.
    return std::equal(m_textures.begin(), m_textures.end(), textures.begin(), textures.end(),
                      [](const CPRefPtrT<CPTexture>& held, const CPTexture* texture)
                      { return held.Get() == texture; });
}
