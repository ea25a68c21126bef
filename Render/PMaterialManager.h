#pragma once
// The cache of materials (g_MaterialManager): one per combination of id,
// effect and texture block. The list holds no references; a material leaves
// it when it ends. When the manager ends, each material still listed that
// holds a reference goes to the delete queue and the rest end at once; then
// the manager clears g_MaterialManager when it points here. Materials are made from
// the effect and texture managers, which must outlive this one.

#include "core/PRefPtr.h"

#include <list>
#include <string>
#include <vector>

class CPMaterial;

class CPMaterialManager
{
public:
    CPMaterialManager() = default;
    ~CPMaterialManager();
    CPMaterialManager(const CPMaterialManager&) = delete;
    CPMaterialManager& operator=(const CPMaterialManager&) = delete;

    // The first listed material with this id, effect and texture block, else
    // a new one.
    CPRefPtrT<CPMaterial> GetMaterial(int id, const std::string& effectName,
                                      const std::vector<std::string>& textureNames);
    void RemoveMaterial(const CPMaterial* material);
    std::size_t Count() const { return m_materials.size(); }

private:
    std::list<CPMaterial*> m_materials;
};
