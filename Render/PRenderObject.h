#pragma once
// A static mesh. Declares what game objects call on it; the mesh data and its
// drawing come with the renderer.

#include "Render/PMaterial.h"
#include "Render/PRenderNode.h"
#include "platform/d3dx/D3DX9Math.h"

class CPRenderObject : public CPRenderNode
{
public:
    // Keeps a copy of the owner's world matrix for the frame's draw.
    virtual void SetWorldMatrix(const D3DXMATRIX& world) = 0;
    // Bakes the transform into the object-space vertices.
    virtual void TransformVertices(const D3DXMATRIX& transform) = 0;
    // Releases the old material and keeps the new one.
    virtual void SetMaterial(CPRefPtrT<CPMaterial> material) = 0;
};
