/*
 * Textures are found by name or loaded on demand, and blocks are matched by the textures they
 * hold; the map and the list keep raw pointers while callers receive references. GetTextureBlock
 * goes through GetTexture for each name, so asking for a block fills the texture cache too. The
 * destructor first settles which textures are still held, then deals with the blocks and after
 * them the textures.
 */
#include "Render/PTextureManager.h"

#include "Render/PTexture.h"
#include "Render/PTextureBlock.h"
#include "core/Globals.h"
#include "core/HeldObjects.h"

CPTextureManager::~CPTextureManager()
{
    const std::unordered_set<const CPTexture*> heldTextures = HeldTextures();
    while (!m_blocks.empty())
    {
        CPTextureBlock* block = m_blocks.front();
        // The block leaves the list before it ends, so the loop moves on whatever its end does to
        // m_blocks.
        m_blocks.pop_front();
        EndOrQueue(block, IsHeld(block));
    }
    while (!m_textures.empty())
    {
        CPTexture* texture = m_textures.begin()->second;
        RemoveTexture(texture);
        EndOrQueue(texture, heldTextures.count(texture) != 0);
    }
    if (g_TextureManager == this)
        g_TextureManager = nullptr;
}

// Taken before any block ends, since a block's end releases its textures.
std::unordered_set<const CPTexture*> CPTextureManager::HeldTextures() const
{
    std::unordered_set<const CPTexture*> held;
    for (const auto& [name, texture] : m_textures)
    {
        if (IsHeld(texture))
            held.insert(texture);
    }
    for (const CPTextureBlock* block : m_blocks)
    {
        for (int i = 0; IsHeld(block) && i < block->GetCount(); ++i)
            held.insert(block->GetTexture(i));
    }
    return held;
}

CPRefPtrT<CPTexture> CPTextureManager::GetTexture(const std::string& name)
{
    if (CPTexture* cached = Find(name))
        return cached;
    auto* texture = new CPTexture;
    if (!texture->Load(name))
    {
        delete texture;
        // A failed name gets its own texture object with the error image, and the next request
        // finds it in the map without another load attempt.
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
    // Holds a reference to each texture while the raw pointers in `textures` are gathered,
    // compared and handed to a new block.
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
