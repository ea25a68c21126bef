#pragma once
// What a game object needs of its visual: the visual answers as each kind the
// object hands out (a render node, a static mesh, an animated mesh, a particle
// system), and takes what the object forwards to it: the world matrix, moves
// of its vertices, a material, a named animation, a new owner, and copies.
// The core layer declares it and the render layer's visuals implement it, so
// the game object never reaches up into the renderer's classes. A visual
// answers only for its own kind; every other request does nothing.

#include "core/PRefPtr.h"
#include "core/PRenderVertex.h"
#include "platform/d3dx/D3DX9Math.h"

#include <span>

class CPAnimatedObject;
class CPGameObject;
class CPMaterial;
class CPParticleSystem;
class CPRenderNode;
class CPRenderObject;
class CPTask;
struct CPAnimationRequest;

class CPGameObjectVisual
{
public:
    // This visual as each kind; null when it is not of that kind.
    virtual CPRenderNode* AsRenderNode() { return nullptr; }
    virtual CPRenderObject* AsRenderObject() { return nullptr; }
    virtual CPAnimatedObject* AsAnimatedObject() { return nullptr; }
    virtual CPParticleSystem* AsParticleSystem() { return nullptr; }
    // The task of a visual that runs as one (a particle system), else null.
    virtual CPTask* AsVisualTask() { return nullptr; }

    // A copy of the visual for `owner`; empty when the visual makes none.
    virtual CPRefPtr CopyVisualFor(CPGameObject* owner) const = 0;
    // The object the visual draws for or emits from.
    virtual void SetVisualOwner(CPGameObject*) {}

    // A static mesh's vertices in its own space.
    virtual std::span<const CPRenderVertex> GetVisualVertices() const { return {}; }
    // A static mesh's world matrix.
    virtual void PlaceVisual(const D3DXMATRIX&) {}
    // Moves a static mesh's vertices by the transform.
    virtual void TransformVisual(const D3DXMATRIX&) {}
    // A static or animated mesh's material.
    virtual void SetVisualMaterial(const CPRefPtrT<CPMaterial>&) {}
    // Plays the request on an animated mesh that has the named animation;
    // without `restart`, an animation already playing under that name goes
    // on.
    virtual void StartVisualAnimation(const CPAnimationRequest&, bool) {}

protected:
    CPGameObjectVisual() = default;
    CPGameObjectVisual(const CPGameObjectVisual&) = default;
    CPGameObjectVisual& operator=(const CPGameObjectVisual&) = default;
    ~CPGameObjectVisual() = default;
};
