#pragma once
// The base of the visuals that a game object draws through. Every frame the
// render queue asks a visible node how many vertices and indices its next fill
// writes, reserves that much space in the batch of the node's material and
// lets the node fill it. The counts asked for in a frame are always the ones
// the fill of that frame writes.

#include "Render/PMaterial.h"
#include "core/PGameObjectVisual.h"
#include "core/PObject.h"
#include "core/PRefPtr.h"
#include "core/PRenderVertex.h"

class CPGameObject;

class CPRenderNode : public CPObject, public CPGameObjectVisual
{
public:
    CPRenderNode* AsRenderNode() override { return this; }
    CPRefPtr CopyVisualFor(CPGameObject* owner) const override { return CopyFor(owner); }

    // True when the geometry lives in a shared static buffer and is not copied
    // into batches.
    virtual bool IsShared() const = 0;
    virtual void SetShared(bool shared) = 0;
    // Vertices and indices that the next fill writes.
    virtual int GetVertexCount() = 0;
    virtual int GetIndexCount() = 0;
    // Writes the world-space vertices and the indices, each index offset by
    // `baseIndex` (the position of the node's first vertex in the batch). The
    // last argument is not used.
    virtual void Fill(CPRenderVertex* vertices, CPRenderIndex* indices, int baseIndex,
                      int unused) = 0;
    // Copies the indices unchanged and gives the first and the last index
    // value; kinds without indices of their own write nothing.
    virtual void CopyIndices(CPRenderIndex* indices, int unused, int& firstIndex,
                             int& lastIndex) = 0;
    virtual CPRefPtrT<CPMaterial> GetMaterial() const = 0;
    // A new node of the same kind, made for `owner` and filled from this one:
    // it draws where its new owner is.
    virtual CPRefPtrT<CPRenderNode> CopyFor(CPGameObject* owner) const = 0;
};
