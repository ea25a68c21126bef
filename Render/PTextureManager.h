#pragma once
// The cache of textures by name, exactly as requested (g_TextureManager), and
// the texture blocks made from them. A name whose texture cannot be loaded is
// served by "error.tga", cached under that name.
//
// Neither the map nor the list holds references; a texture or block leaves
// them when it ends. The manager ends the blocks, then the textures, still
// listed when it ends, then clears g_TextureManager when it points here.

#include "core/PRefPtr.h"

#include <list>
#include <string>
#include <unordered_map>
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
    std::list<CPTextureBlock*> m_blocks;
    std::unordered_map<std::string, CPTexture*> m_textures;
};
