#pragma once
// A static mesh: object-space vertices and indices, the world-space vertices
// made from them with the owner's world matrix, a material, vertex effects and
// the part boxes of the deformable car body. Shared geometry is drawn from a
// named static buffer with the world matrix the owner last gave; it puts
// nothing into batches.
//
// The loaders fill the arrays through SetGeometry or the mutable accessors,
// then set the material, the shared flag and name and the effects.

#include "Render/PMaterial.h"
#include "Render/PRenderNode.h"
#include "Render/PStaticBuffer.h"
#include "Render/PVertexEffect.h"
#include "core/PHeldRef.h"
#include "core/POrientedBox.h"
#include "core/PRenderVertex.h"
#include "core/PWeakRef.h"
#include "platform/d3dx/D3DX9Math.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

// A group of neighbouring vertices of the deformable car body with the box
// around them. A weight of 1.0 or more keeps the box where it is.
struct CPPartBox
{
    std::vector<std::vector<int>> vertexGroups; // indices of coincident vertices
    CPOrientedBox box;
    float weight = 0.0f;
};

class CPRenderObject : public CPRenderNode
{
public:
    // The owner supplies the world matrix; it is not referenced and reads as
    // none once it has ended.
    explicit CPRenderObject(CPGameObject* owner);
    ~CPRenderObject() override;
    CPRenderObject(const CPRenderObject&) = delete;
    CPRenderObject& operator=(const CPRenderObject&) = delete;

    unsigned int GetInstanceSize() const override;
    std::string GetTypeName() const override;

    bool IsShared() const override { return m_shared; }
    // Clearing the flag of a shared mesh is StopSharing: it draws its own
    // geometry, placed by its owner, from then on.
    void SetShared(bool shared) override;
    // The world vertices and the indices; 0 and 0 when shared, so a shared
    // mesh reserves nothing.
    int GetVertexCount() override;
    int GetIndexCount() override;
    // Nothing when shared or without world vertices. When the owner's
    // transform-changed flag is set, the world vertices are recomputed first
    // and the flag cleared; then the effects (or a plain copy) write them and
    // the offset indices.
    void Fill(CPRenderVertex* vertices, CPRenderIndex* indices, int baseIndex, int unused) override;
    void CopyIndices(CPRenderIndex* indices, int unused, int& firstIndex, int& lastIndex) override;
    CPRefPtrT<CPMaterial> GetMaterial() const override { return m_material.Ref(); }
    CPRefPtrT<CPRenderNode> CopyFor(CPGameObject* owner) const override;

    // The game object's requests (CPGameObjectVisual).
    CPRenderObject* AsRenderObject() override { return this; }
    std::span<const CPRenderVertex> GetVisualVertices() const override { return m_vertices; }
    void PlaceVisual(const D3DXMATRIX& world) override { SetWorldMatrix(world); }
    void TransformVisual(const D3DXMATRIX& transform) override { TransformVertices(transform); }
    void SetVisualMaterial(const CPRefPtrT<CPMaterial>& material) override
    {
        SetMaterial(material);
    }

    // Makes this mesh a copy of `source`: geometry, material, shared flag and
    // name (the buffer fetched again from the renderer) and a clone of each
    // effect. The owner stays this mesh's own; part boxes are not copied.
    void CopyFrom(const CPRenderObject& source);

    CPGameObject* GetOwner() const;
    void SetOwner(CPGameObject* owner);

    // Releases the old material and keeps the new one.
    virtual void SetMaterial(CPRefPtrT<CPMaterial> material);
    // Keeps a copy of the owner's world matrix for the frame's draw.
    virtual void SetWorldMatrix(const D3DXMATRIX& world) { m_worldMatrix = world; }
    const D3DXMATRIX& GetWorldMatrix() const { return m_worldMatrix; }
    // Bakes the transform into the object-space vertices. Any transform but
    // the identity ends sharing: the shared buffer no longer holds this mesh.
    virtual void TransformVertices(const D3DXMATRIX& transform);
    // World vertices from the object-space ones through the owner's world
    // matrix (position, normal and diffuse), then the following part boxes.
    // Nothing when shared or without a live owner.
    void UpdateWorldVertices();

    // Geometry. SetGeometry ends sharing and places the new vertices with the
    // owner's world matrix at once. Whoever changes the geometry through the
    // accessors below calls StopSharing.
    void SetGeometry(std::vector<CPRenderVertex> vertices, std::vector<CPRenderIndex> indices);
    std::vector<CPRenderVertex>& GetVertices() { return m_vertices; }
    const std::vector<CPRenderVertex>& GetVertices() const { return m_vertices; }
    std::vector<CPRenderIndex>& GetIndices() { return m_indices; }
    const std::vector<CPRenderIndex>& GetIndices() const { return m_indices; }
    // Same count as the vertices once filled by SetGeometry or the loader.
    std::vector<CPRenderVertex>& GetWorldVertices() { return m_worldVertices; }
    const std::vector<CPRenderVertex>& GetWorldVertices() const { return m_worldVertices; }

    // Effects, applied in order on every fill. A null effect is ignored.
    void AddVertexEffect(std::unique_ptr<CPVertexEffect> effect);
    bool HasEffects() const { return !m_effects.empty(); }
    const CPVertexEffectList& GetEffects() const { return m_effects; }

    // Part boxes and whether they follow the owner's world matrix.
    std::vector<CPPartBox>& GetPartBoxes() { return m_partBoxes; }
    const std::vector<CPPartBox>& GetPartBoxes() const { return m_partBoxes; }
    bool DoBoxesFollow() const { return m_boxesFollow; }
    void SetBoxesFollow(bool follow) { m_boxesFollow = follow; }

    // The shared static buffer's name and the buffer (owned by the renderer).
    const std::string& GetSharedName() const { return m_sharedName; }
    void SetSharedName(const std::string& name) { m_sharedName = name; }
    CPStaticBuffer* GetSharedBuffer() const { return m_sharedBuffer; }
    void SetSharedBuffer(CPStaticBuffer* buffer) { m_sharedBuffer = buffer; }
    // Draws the mesh's own geometry again: not shared, no buffer or name, the
    // world vertices remade from the vertices through the owner (when it
    // lives). Nothing when not shared.
    void StopSharing();

private:
    int WorldVertexCount() const;
    void UpdatePartBoxes(const D3DXMATRIX& world);
    void RefreshWorldVerticesIfMoved();
    void FetchSharedBuffer();

    CPWeakRef<CPGameObject> m_owner;
    CPVertexEffectList m_effects;
    std::vector<CPRenderVertex> m_vertices;
    std::vector<CPRenderIndex> m_indices;
    std::vector<CPRenderVertex> m_worldVertices;
    CPHeldRef<CPMaterial> m_material;
    std::vector<CPPartBox> m_partBoxes;
    bool m_boxesFollow = false;
    bool m_shared = false;
    D3DXMATRIX m_worldMatrix;
    std::string m_sharedName;
    CPStaticBuffer* m_sharedBuffer = nullptr;
};
