#pragma once
// What the queue and batch tests share: a render node whose counts, shared
// flag and written indices a test sets, and builders of game objects that
// carry a mesh, such a node or a light.

#include "Render/PLight.h"
#include "Render/PMaterial.h"
#include "Render/PRenderNode.h"
#include "Render/PRenderObject.h"
#include "core/PGameObject.h"

#include <string>
#include <vector>

// Writes `vertexCount` vertices whose x is the vertex's index in the node and
// whose diffuse is the node's colour, and `indexCount` indices k % vertexCount
// (each plus the base), or `forcedIndex` plus the base when that is set.
class CountedNode final : public CPRenderNode
{
public:
    CountedNode(int vertexCount, int indexCount, CPMaterial* material = nullptr)
        : vertexCount(vertexCount), indexCount(indexCount), m_material(material)
    {
    }

    unsigned int GetInstanceSize() const override { return sizeof(CountedNode); }
    std::string GetTypeName() const override { return "CountedNode"; }
    bool IsShared() const override { return shared; }
    void SetShared(bool value) override { shared = value; }
    int GetVertexCount() override
    {
        ++countCalls;
        return vertexCount;
    }
    int GetIndexCount() override
    {
        ++countCalls;
        return indexCount;
    }
    void Fill(CPRenderVertex* vertices, CPRenderIndex* indices, int baseIndex, int) override
    {
        ++fills;
        for (int k = 0; k < vertexCount; ++k)
        {
            vertices[k] = CPRenderVertex{};
            vertices[k].position.x = static_cast<float>(k);
            vertices[k].diffuse = colour;
        }
        for (int k = 0; k < indexCount; ++k)
        {
            const int local = forcedIndex >= 0 ? forcedIndex : k % vertexCount;
            indices[k] = static_cast<CPRenderIndex>(baseIndex + local);
        }
    }
    void CopyIndices(CPRenderIndex*, int, int&, int&) override {}
    CPRefPtrT<CPMaterial> GetMaterial() const override { return m_material; }
    CPRefPtrT<CPRenderNode> CopyFor(CPGameObject*) const override { return nullptr; }

    int vertexCount;
    int indexCount;
    bool shared = false;
    D3DCOLOR colour = 0xFF00FF00;
    int forcedIndex = -1;
    int countCalls = 0;
    int fills = 0;

private:
    CPRefPtrT<CPMaterial> m_material;
};

// An object whose visual is `node` of `kind`.
inline CPGameObject* MakeObjectWith(CPRenderNode* node, int kind, const std::string& name = "obj")
{
    auto* object = new CPGameObject(name);
    object->SetVisual(node, kind);
    return object;
}

// An object at the origin with a static mesh of `triangles` separate
// triangles in `material`, its world vertices as the loader leaves them.
inline CPGameObject* MakeMeshObject(CPMaterial* material, int triangles,
                                    const std::string& name = "mesh")
{
    auto* object = new CPGameObject(name);
    auto* mesh = new CPRenderObject(object);
    std::vector<CPRenderVertex> vertices(static_cast<std::size_t>(triangles) * 3);
    std::vector<CPRenderIndex> indices(vertices.size());
    for (std::size_t k = 0; k < vertices.size(); ++k)
    {
        vertices[k].position = D3DXVECTOR3(static_cast<float>(k), 1.0f, 2.0f);
        vertices[k].diffuse = 0xFF112233;
        indices[k] = static_cast<CPRenderIndex>(k);
    }
    mesh->SetGeometry(std::move(vertices), std::move(indices));
    mesh->SetMaterial(material);
    object->SetVisual(mesh, CPGameObject::kStaticMesh);
    object->UpdateTransforms();
    return object;
}

// An object carrying a point light of the given range.
inline CPGameObject* MakeLightObject(float range)
{
    auto* object = new CPGameObject("light");
    auto* light = new CPLight();
    light->GetLight().Type = D3DLIGHT_POINT;
    light->GetLight().Range = range;
    light->SetOwner(object);
    object->SetVisual(light, CPGameObject::kLight);
    return object;
}
