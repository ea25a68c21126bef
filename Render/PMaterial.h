#pragma once
// A material: an effect and a texture block under the caller's material class
// number (the id), which alone can tell two materials apart. Made and listed
// by the material manager; leaves the manager's list when it ends.

#include "core/PObject.h"
#include "core/PRefPtr.h"

#include <string>

class CPEffect;
class CPRender;
class CPTextureBlock;

class CPMaterial : public CPObject
{
public:
    CPMaterial();
    CPMaterial(int id, CPEffect* effect, CPTextureBlock* textureBlock);
    ~CPMaterial() override;
    CPMaterial(const CPMaterial&) = delete;
    CPMaterial& operator=(const CPMaterial&) = delete;

    unsigned int GetInstanceSize() const override;
    // "CPMaterial - " and the effect's name.
    std::string GetTypeName() const override;

    CPRender* GetRender() const { return m_render; }
    CPEffect* GetEffect() const;
    CPTextureBlock* GetTextureBlock() const;
    int GetId() const { return m_id; }

private:
    CPRender* m_render;
    CPRefPtrT<CPEffect> m_effect;
    CPRefPtrT<CPTextureBlock> m_textureBlock;
    int m_id = 0;
};
