#pragma once
// The textures of a material, in stage order, each held by a reference.
// Made by the texture manager; leaves the manager's list when it ends.

#include "core/PObject.h"
#include "core/PRefPtr.h"

#include <string>
#include <vector>

class CPTexture;

class CPTextureBlock : public CPObject
{
public:
    explicit CPTextureBlock(const std::vector<CPTexture*>& textures);
    ~CPTextureBlock() override;
    CPTextureBlock(const CPTextureBlock&) = delete;
    CPTextureBlock& operator=(const CPTextureBlock&) = delete;

    unsigned int GetInstanceSize() const override;
    std::string GetTypeName() const override;

    int GetCount() const { return static_cast<int>(m_textures.size()); }
    CPTexture* GetTexture(int index) const;
    // True when the block holds exactly these textures in this order.
    bool Holds(const std::vector<CPTexture*>& textures) const;

private:
    std::vector<CPRefPtrT<CPTexture>> m_textures;
};
