#pragma once
// The cache of textures by name, exactly as requested (g_TextureManager), and
// the texture blocks made from them. A name whose texture cannot be loaded is
// served by "error.tga", cached under that name.
//
// Neither the map nor the list holds references; a texture or block leaves
// them when it ends. When the manager ends it empties both: a block or texture
// that holds a reference (and every texture of such a block) goes to the
// delete queue, so its holders may still use it until the queue is emptied;
// the rest end at once, blocks first. Then it clears g_TextureManager when it
// points here.

#include "core/PRefPtr.h"

#include <list>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CPTexture;
class CPTextureBlock;

class CPTextureManager
{
public:
    static constexpr const char* kErrorTexture = "error.tga";

    CPTextureManager() = default;
    ~CPTextureManager();
    CPTextureManager(const CPTextureManager&) = delete;
    CPTextureManager& operator=(const CPTextureManager&) = delete;

    CPRefPtrT<CPTexture> GetTexture(const std::string& name);
    // Removes every entry that holds `texture`.
    void RemoveTexture(const CPTexture* texture);
    // The texture cached under `name`, or null.
    CPTexture* Find(const std::string& name) const;
    std::size_t TextureCount() const { return m_textures.size(); }

    // The first listed block holding the named textures in order, else a new one.
    CPRefPtrT<CPTextureBlock> GetTextureBlock(std::vector<std::string> names);
    void RemoveTextureBlock(const CPTextureBlock* block);
    std::size_t BlockCount() const { return m_blocks.size(); }

private:
    // The textures referenced from outside or by a referenced block.
    std::unordered_set<const CPTexture*> HeldTextures() const;

    std::list<CPTextureBlock*> m_blocks;
    std::unordered_map<std::string, CPTexture*> m_textures;
};
