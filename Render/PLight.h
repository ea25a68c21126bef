#pragma once
// A Direct3D light that a game object carries: the render queue adds it to
// the renderer's light table at the owner's position instead of drawing it.

#include "Render/PRenderNode.h"
#include "core/PWeakRef.h"
#include "platform/d3d9/D3D9.h"

#include <string>

class CPLight : public CPRenderNode
{
public:
    // The light record all zero, no owner.
    CPLight();

    unsigned int GetInstanceSize() const override;
    std::string GetTypeName() const override;

    // Nothing to draw: no geometry, no material.
    bool IsShared() const override { return false; }
    void SetShared(bool) override {}
    int GetVertexCount() override { return 0; }
    int GetIndexCount() override { return 0; }
    void Fill(CPRenderVertex*, CPRenderIndex*, int, int) override {}
    void CopyIndices(CPRenderIndex*, int, int&, int&) override {}
    CPRefPtrT<CPMaterial> GetMaterial() const override { return nullptr; }
    // A light with the same record, carried by `owner`.
    CPRefPtrT<CPRenderNode> CopyFor(CPGameObject* owner) const override;

    // Copies the owner's world position (translation row of its world matrix)
    // into the record and returns the record; without a live owner the
    // position stays as it was.
    const D3DLIGHT9* GetLightRecord();
    // The record for the loaders to fill.
    D3DLIGHT9& GetLight() { return m_light; }
    const D3DLIGHT9& GetLight() const { return m_light; }

    // Not referenced; reads as none once it has ended.
    void SetOwner(CPGameObject* owner);
    CPGameObject* GetOwner() const;

private:
    D3DLIGHT9 m_light{};
    CPWeakRef<CPGameObject> m_owner;
};
