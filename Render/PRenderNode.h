#pragma once
// The base of the visuals that a game object draws through. Only the copy
// that cloning a game object needs is declared here; the drawing operations
// come with the renderer.

#include "core/PObject.h"
#include "core/PRefPtr.h"

class CPGameObject;

class CPRenderNode : public CPObject
{
public:
    // A new node of the same kind, made for `owner` and filled from this one
    // (a light copies its light record).
    virtual CPRefPtrT<CPRenderNode> CopyFor(CPGameObject* owner) const = 0;
};
