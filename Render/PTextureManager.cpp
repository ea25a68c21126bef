#include "Render/PTextureManager.h"

#include "Render/PTexture.h"
#include "Render/PTextureBlock.h"
#include "core/Globals.h"

CPTextureManager::~CPTextureManager()
{
    while (!m_blocks.empty())
    {
        CPTextureBlock* block = m_blocks.front();
        m_blocks.pop_front();
        delete block;
    }
    while (!m_textures.empty())
    {
        CPTexture* texture = m_textures.begin()->second;
        RemoveTexture(texture);
        delete texture;
    }
    if (g_TextureManager == this)
        g_TextureManager = nullptr;
}

CPRefPtrT<CPTexture> CPTextureManager::GetTexture(const std::string& name)
{
    if (CPTexture* cached = Find(name))
        return cached;
    auto* texture = new CPTexture;
    if (!texture->Load(name))
    {
        delete texture;
        texture = new CPTexture;
        texture->Load(kErrorTexture);
    }
    m_textures[name] = texture;
    return texture;
}

void CPTextureManager::RemoveTexture(const CPTexture* texture)
{
    std::erase_if(m_textures, [texture](const auto& entry) { return entry.second == texture; });
}

CPTexture* CPTextureManager::Find(const std::string& name) const
{
    const auto found = m_textures.find(name);
    return found != m_textures.end() ? found->second : nullptr;
}

CPRefPtrT<CPTextureBlock> CPTextureManager::GetTextureBlock(std::vector<std::string> names)
{
    std::vector<CPRefPtrT<CPTexture>> held;
    std::vector<CPTexture*> textures;
    for (const std::string& name : names)
    {
        held.push_back(GetTexture(name));
        textures.push_back(held.back().Get());
    }
    for (CPTextureBlock* block : m_blocks)
    {
        if (block->Holds(textures))
            return block;
    }
    auto* block = new CPTextureBlock(textures);
    m_blocks.push_back(block);
    return block;
}

void CPTextureManager::RemoveTextureBlock(const CPTextureBlock* block)
{
    m_blocks.remove_if([block](const CPTextureBlock* listed) { return listed == block; });
}
