#pragma once
// The per-frame queue of visible game objects. Each object's render node goes
// into the batch of its material (one CPIVBlock per material, made on first
// use and kept), which keeps running vertex and index totals so that the frame
// draw fills one buffer per batch; a light goes into the renderer's light
// table instead (at most CPRender::kMaxLights a frame). Particle systems and
// empty objects draw nothing here.
//
// Batches are found by the material's serial, so a material made at the
// address of an ended one gets a batch of its own. The frame draw reads the
// frame's batches, draws them and calls EndFrame. A node that its batch has no
// room for this frame is not drawn; the first such node of a frame is
// reported to the log.

#include "core/PHeldRef.h"
#include "core/PObject.h"
#include "core/PRefPtr.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class CPGameObject;
class CPIVBlock;
class CPMaterial;

class CPRenderQueue : public CPObject
{
public:
    // `shared` is handed to every new batch.
    explicit CPRenderQueue(CPRefPtr shared = CPRefPtr());
    // Deletes every batch still alive.
    ~CPRenderQueue() override;
    CPRenderQueue(const CPRenderQueue&) = delete;
    CPRenderQueue& operator=(const CPRenderQueue&) = delete;

    unsigned int GetInstanceSize() const override;
    std::string GetTypeName() const override;

    // Queues one visible object (not its children): its node into the batch of
    // the node's material, or its light into the renderer's light table.
    void AddObject(CPRefPtrT<CPGameObject> object);
    // Queues the object and, while visible, its children in order, to any
    // depth. With static only set, an object not marked static is skipped with
    // its subtree. Returns whether the object was visible (false when skipped).
    bool AddTree(CPRefPtrT<CPGameObject> object);

    void SetStaticOnly(bool staticOnly) { m_staticOnly = staticOnly; }
    bool IsStaticOnly() const { return m_staticOnly; }

    // The batches that received nodes this frame, in order of first use.
    std::vector<CPIVBlock*> GetFrameBatches() const;
    // The batch of the material (null for nodes without one), or null.
    CPIVBlock* FindBatch(const CPMaterial* material) const;
    // Batches alive, one per material seen.
    std::size_t GetBatchCount() const;
    // Empties the nodes and totals of this frame's batches and the frame
    // list, and ends the batches of materials that have ended since.
    void EndFrame();

private:
    struct Entry
    {
        CPHeldRef<CPMaterial> material;
        CPHeldRef<CPIVBlock> batch;
        bool inFrame = false; // listed in the frame batches
    };

    void QueueNode(CPGameObject& object);
    void QueueLight(CPGameObject& object);
    CPIVBlock& BatchFor(CPMaterial* material);

    CPHeldRef<CPObject> m_shared;
    std::vector<CPHeldRef<CPIVBlock>> m_frameBatches;
    // Keyed by the material's serial; 0 for nodes without a material.
    std::unordered_map<std::uint64_t, Entry> m_batches;
    bool m_staticOnly = false;
    bool m_droppedThisFrame = false;
};
