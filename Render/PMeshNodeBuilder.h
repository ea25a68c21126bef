#pragma once
// Makes the game objects of static mesh node records (plain or "p3d"): per
// node a game object of the node's name whose visual (kind 0) is a new render
// object holding the node's vertices (also as its world vertices) and
// indices, then its children in order. Each object is handed to the finish
// step after its children are attached.
//
// Plain nodes get their part boxes. "p3d" nodes get physics data with the
// body's box (also with a mass of 0), the placement (moving the body with
// the object), the box around their vertices as their own box and their
// geometries' shapes and part boxes.

#include "Render/MeshFileRecords.h"
#include "core/PRefPtr.h"

#include <functional>

class CPGameObject;

class CPMeshNodeBuilder
{
public:
    using FinishObject = std::function<void(CPGameObject&)>;

    explicit CPMeshNodeBuilder(FinishObject finish) : m_finish(std::move(finish)) {}

    CPRefPtrT<CPGameObject> BuildPlain(const CPMeshNodeRecord& record) const;
    CPRefPtrT<CPGameObject> BuildP3d(const CPMeshNodeRecord& record) const;

private:
    static CPRefPtrT<CPGameObject> MakeMeshObject(const CPMeshNodeRecord& record);
    void Finish(CPGameObject& object) const;

    FinishObject m_finish;
};
