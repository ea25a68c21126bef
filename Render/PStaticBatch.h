#pragma once
// The level's static geometry merged once per level into the buffers of a
// CPIVertexBuffer that the host makes with the batch: the level locks the
// buffer, adds its static objects' trees and unlocks it. Locking starts a new
// merge: the placements and the vertex total of the previous level are
// forgotten first.

#include "Render/PIVertexBuffer.h"
#include "core/PObject.h"
#include "core/PRefPtr.h"

#include <string>

class CPGameObject;

class CPStaticBatch : public CPObject
{
public:
    CPStaticBatch() = default;
    CPStaticBatch(const CPStaticBatch&) = delete;
    CPStaticBatch& operator=(const CPStaticBatch&) = delete;

    unsigned int GetInstanceSize() const override;
    std::string GetTypeName() const override;

    // Forgets the previous merge, then locks the whole current buffer pair.
    // False, with the open merge untouched, while already locked; the caller
    // adds nothing when this fails.
    bool LockBuffer();
    bool UnlockBuffer();
    // Merges the object's static mesh when the object is visible, marked
    // static and its visual is a static mesh.
    void AddObject(CPRefPtrT<CPGameObject> object);
    // The object, then (while visible) its children and its attached objects
    // after the first, to any depth; each object is visited once.
    void AddTree(CPRefPtrT<CPGameObject> object);
    // Forgets every placement (a level's end).
    void Reset() { m_buffer.Reset(); }

    CPIVertexBuffer& GetBuffer() { return m_buffer; }
    const CPIVertexBuffer& GetBuffer() const { return m_buffer; }

private:
    void AddOwnMesh(CPGameObject& object);

    CPIVertexBuffer m_buffer;
};
