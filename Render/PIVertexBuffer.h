#pragma once
// A ring of vertex and 16-bit index buffer pairs into which render nodes write
// their geometry. One lock opens the current pair; nodes then write one after
// another at the cursors; the unlock closes what the lock opened and moves the
// ring on. Used for the level's merged static geometry (each node placed once,
// its first vertex remembered) and for the batches' per-frame buffers.
//
// Writes are bounded: a node is refused when its geometry would run past the
// locked range, or when its vertices would need indices above 65,535; indices
// a node writes outside its own vertices are turned into its first vertex.

#include "Render/PMaterial.h"
#include "core/PHeldRef.h"
#include "core/PObjectHandles.h"
#include "core/PRenderVertex.h"
#include "core/PWeakRef.h"
#include "platform/d3d9/D3D9.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class CPRenderNode;

class CPIVertexBuffer
{
public:
    // Vertices that 16-bit indices can address.
    static constexpr int kMaxIndexedVertices = 65536;
    static constexpr DWORD kKeepLockFlags = D3DLOCK_NOSYSLOCK;
    static constexpr DWORD kDiscardLockFlags = D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK;

    // A node's geometry as placed by AddRenderNode.
    struct PlacedRun
    {
        CPWeakRef<CPRenderNode> node;
        CPHeldRef<CPMaterial> material;
        int firstVertex = 0;
        int vertexCount = 0;
        int firstIndex = 0;
        int indexCount = 0;
    };

    CPIVertexBuffer() = default;
    // Releases the buffers; a lock still open is closed first.
    ~CPIVertexBuffer();
    CPIVertexBuffer(const CPIVertexBuffer&) = delete;
    CPIVertexBuffer& operator=(const CPIVertexBuffer&) = delete;

    // Makes `slots` pairs of buffers holding `vertices` vertices and `indices`
    // indices each, replacing the ones held. False (reported, nothing held)
    // when a count is not positive or the device refuses a buffer.
    bool Create(IDirect3DDevice9* device, int slots, int vertices, int indices, DWORD usage,
                D3DPOOL pool);
    // Releases the buffers (closing an open lock); the placements stay.
    void ReleaseBuffers();
    bool HasBuffers() const { return !m_vertexBuffers.empty(); }

    // Locks the current pair (or `slot`) for `vertexCount` vertices and
    // `indexCount` indices from the start; a count of 0 locks the whole
    // buffer. Discards the old contents only when keep contents is off and the
    // buffers are dynamic. False, with nothing left locked, when already
    // locked, the slot is outside the ring, a count is negative or past the
    // buffer, or the device refuses a lock (reported).
    bool Lock(int vertexCount, int indexCount, bool lockVertices, int slot);
    // Unlocks what the lock locked, whatever `unlockVertices` says, and moves
    // the ring on. False when not locked.
    bool Unlock(bool unlockVertices);
    bool IsLocked() const { return m_locked; }

    // Places a node once: its vertices at the vertex cursor with indices
    // offset by the vertex total. The total and the placements run on across
    // locks until Reset, so a merge that is drawn from the buffer is one lock
    // after a reset. False when not locked for vertices, the node
    // is shared, empty, already placed, or does not fit.
    bool AddRenderNode(CPRenderNode* node);
    // Writes `vertexCount` vertices and `indexCount` indices of the node at
    // the cursors with indices offset by `baseIndex` and moves the cursors on.
    // False, writing nothing, when there are no vertices, the node does not
    // fit the locked range, its vertices would need indices above 65,535 or
    // it now holds more vertices or indices than these counts.
    bool WriteNode(CPRenderNode& node, int vertexCount, int indexCount, int baseIndex);

    // Forgets every placement and sets the vertex total back to 0.
    void Reset();
    // The first vertex of a placed node, or -1.
    int FindPlaced(const CPRenderNode* node) const;
    // Whether a node known to be alive is placed (its handle is compared, no
    // lookup).
    bool IsPlaced(const CPRenderNode& node) const;
    const std::vector<PlacedRun>& GetPlacedRuns() const { return m_runs; }
    int GetVertexTotal() const { return m_vertexTotal; }

    void SetKeepContents(bool keep) { m_keepContents = keep; }
    bool GetKeepContents() const { return m_keepContents; }
    int GetSlotCount() const { return static_cast<int>(m_vertexBuffers.size()); }
    int GetCurrentSlot() const { return m_current; }
    // The slot that the last unlock closed; -1 before the first.
    int GetFilledSlot() const { return m_filledSlot; }
    IDirect3DVertexBuffer9* GetVertexBuffer(int slot) const;
    IDirect3DIndexBuffer9* GetIndexBuffer(int slot) const;
    int GetVertexCapacity() const { return m_vertexCapacity; }
    int GetIndexCapacity() const { return m_indexCapacity; }
    // Vertices and indices written since the last lock.
    int GetVertexCount() const { return m_vertexCount; }
    int GetIndexCount() const { return m_indexCount; }

private:
    struct Placement
    {
        ObjectHandle handle = 0;
        int firstVertex = 0;
    };

    DWORD LockFlags() const;
    bool LockVertices(int vertexCount, DWORD flags);
    bool LockIndices(int indexCount, DWORD flags);
    bool Fits(int vertexCount, int indexCount, int baseIndex) const;

    std::unordered_map<const CPRenderNode*, Placement> m_placed;
    std::vector<PlacedRun> m_runs;
    int m_vertexTotal = 0;
    std::vector<IDirect3DVertexBuffer9*> m_vertexBuffers;
    std::vector<IDirect3DIndexBuffer9*> m_indexBuffers;
    int m_current = 0;
    int m_filledSlot = -1;
    bool m_keepContents = false;
    bool m_dynamic = false;
    bool m_locked = false;
    bool m_verticesLocked = false;
    CPRenderVertex* m_vertexCursor = nullptr;
    CPRenderIndex* m_indexCursor = nullptr;
    CPRenderVertex* m_vertexBase = nullptr;
    CPRenderIndex* m_indexBase = nullptr;
    int m_vertexCapacity = 0; // of each buffer
    int m_indexCapacity = 0;  // of each buffer
    int m_vertexLimit = 0;    // vertices the open lock covers
    int m_indexLimit = 0;     // indices the open lock covers
    int m_indexCount = 0;
    int m_vertexCount = 0;
};
