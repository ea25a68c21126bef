/*
 * Fills paired vertex and index buffers through short-lived locks, with state split into two
 * lifetimes. Lock sets the cursors and limits and zeroes the written counts, WriteNode checks each
 * node against those limits and advances, and Unlock closes the pair and steps the ring.
 * Placements, runs and the vertex total outlive locks and buffers and are cleared only by Reset. A
 * merge therefore runs Create, Reset, Lock with vertices, AddRenderNode per node, then Unlock.
 */
#include "Render/PIVertexBuffer.h"

#include "Render/IndexWrites.h"
#include "Render/PRenderNode.h"
#include "core/PLog.h"
#include "platform/ole/ComRelease.h"

#include <algorithm>
#include <cstdint>

namespace
{

constexpr const char* kSourceName = "Render\\PIVertexBuffer";
constexpr int kVertexBytes = static_cast<int>(sizeof(CPRenderVertex));
constexpr int kIndexBytes = static_cast<int>(sizeof(CPRenderIndex));

} // namespace

CPIVertexBuffer::~CPIVertexBuffer()
{
    ReleaseBuffers();
}

bool CPIVertexBuffer::Create(IDirect3DDevice9* device, int slots, int vertices, int indices,
                             DWORD usage, D3DPOOL pool)
{
    ReleaseBuffers();
    // Dividing INT32_MAX keeps the byte products below within int. Lock accepts no count above
    // these capacities, so its products fit too.
    const bool counts = slots > 0 && vertices > 0 && indices > 0 &&
                        vertices <= INT32_MAX / kVertexBytes && indices <= INT32_MAX / kIndexBytes;
    if (device == nullptr || !counts)
        return false;
    // A pair is stored only once both buffers exist, so the two vectors keep equal length and
    // GetSlotCount can ask just one of them.
    for (int slot = 0; slot < slots; ++slot)
    {
        IDirect3DVertexBuffer9* vertexBuffer = nullptr;
        IDirect3DIndexBuffer9* indexBuffer = nullptr;
        HRESULT hr = device->CreateVertexBuffer(static_cast<UINT>(vertices * kVertexBytes), usage,
                                                CPRenderVertex::kFVF, pool, &vertexBuffer, nullptr);
        ReportDXError(kSourceName, __LINE__, hr);
        if (SUCCEEDED(hr))
        {
            hr = device->CreateIndexBuffer(static_cast<UINT>(indices * kIndexBytes), usage,
                                           D3DFMT_INDEX16, pool, &indexBuffer, nullptr);
            ReportDXError(kSourceName, __LINE__, hr);
        }
        if (FAILED(hr))
        {
            // This slot's vertex buffer is not in the vector yet, so ReleaseBuffers would miss it;
            // that call handles the earlier slots.
            ReleaseInterface(vertexBuffer);
            ReleaseBuffers();
            return false;
        }
        m_vertexBuffers.push_back(vertexBuffer);
        m_indexBuffers.push_back(indexBuffer);
    }
    m_vertexCapacity = vertices;
    m_indexCapacity = indices;
    m_dynamic = (usage & D3DUSAGE_DYNAMIC) != 0;
    return true;
}

void CPIVertexBuffer::ReleaseBuffers()
{
    // Must come first: Unlock indexes the vectors and takes a remainder by the slot count, which
    // is zero once they are cleared.
    Unlock(true);
    for (IDirect3DVertexBuffer9*& buffer : m_vertexBuffers)
        ReleaseInterface(buffer);
    for (IDirect3DIndexBuffer9*& buffer : m_indexBuffers)
        ReleaseInterface(buffer);
    m_vertexBuffers.clear();
    m_indexBuffers.clear();
    m_current = 0;
    // Set after Unlock, which may just have recorded a slot that no longer exists.
    m_filledSlot = -1;
    m_vertexCapacity = 0;
    m_indexCapacity = 0;
}

// A managed or static buffer refuses a discarding lock, so only dynamic
// buffers discard.
DWORD CPIVertexBuffer::LockFlags() const
{
    // The condition groups as (m_keepContents || !m_dynamic), so either one alone selects the
    // keeping flags.
    return m_keepContents || !m_dynamic ? kKeepLockFlags : kDiscardLockFlags;
}

bool CPIVertexBuffer::Lock(int vertexCount, int indexCount, bool lockVertices, int slot)
{
    if (m_locked || !HasBuffers() || slot < -1 || slot >= GetSlotCount() || vertexCount < 0 ||
        indexCount < 0 || vertexCount > m_vertexCapacity || indexCount > m_indexCapacity)
    {
        return false;
    }
    // The ring goes on from an explicitly chosen slot: with three slots, locking slot 2 makes slot
    // 0 current after the unlock.
    if (slot != -1)
        m_current = slot;
    const DWORD flags = LockFlags();
    m_indexCount = 0;
    m_vertexCount = 0;
    m_verticesLocked = false;
    if (lockVertices && !LockVertices(vertexCount, flags))
        return false;
    if (!LockIndices(indexCount, flags))
    {
        // m_locked is still false here, so a later Unlock would do nothing; the vertex lock has to
        // be undone on the spot.
        if (m_verticesLocked)
            m_vertexBuffers[m_current]->Unlock();
        m_verticesLocked = false;
        return false;
    }
    // A limit of 0 goes with an index-only lock, for which Fits refuses nodes.
    m_vertexLimit = m_verticesLocked ? (vertexCount == 0 ? m_vertexCapacity : vertexCount) : 0;
    m_indexLimit = indexCount == 0 ? m_indexCapacity : indexCount;
    // m_vertexBase may still hold the address of an earlier lock, so it is used only when this
    // lock covered vertices.
    m_vertexCursor = m_verticesLocked ? m_vertexBase : nullptr;
    m_indexCursor = m_indexBase;
    m_locked = true;
    return true;
}

bool CPIVertexBuffer::LockVertices(int vertexCount, DWORD flags)
{
    void* data = nullptr;
    // Direct3D takes a size of 0 as the whole buffer, which is how a count of 0 gets its meaning.
    const HRESULT hr = m_vertexBuffers[m_current]->Lock(
        0, static_cast<UINT>(vertexCount * kVertexBytes), &data, flags);
    ReportDXError(kSourceName, __LINE__, hr);
    if (FAILED(hr))
        return false;
    m_vertexBase = static_cast<CPRenderVertex*>(data);
    m_verticesLocked = true;
    return true;
}

bool CPIVertexBuffer::LockIndices(int indexCount, DWORD flags)
{
    void* data = nullptr;
    const HRESULT hr = m_indexBuffers[m_current]->Lock(
        0, static_cast<UINT>(indexCount * kIndexBytes), &data, flags);
    ReportDXError(kSourceName, __LINE__, hr);
    if (FAILED(hr))
        return false;
    m_indexBase = static_cast<CPRenderIndex*>(data);
    return true;
}

bool CPIVertexBuffer::Unlock(bool)
{
    if (!m_locked)
        return false;
    if (m_verticesLocked)
        m_vertexBuffers[m_current]->Unlock();
    m_indexBuffers[m_current]->Unlock();
    // Recorded before the ring moves: with two slots and slot 1 current, the filled slot becomes 1
    // and the current one 0. The written counts stay readable until the next Lock.
    m_filledSlot = m_current;
    m_current = (m_current + 1) % GetSlotCount();
    m_locked = false;
    m_verticesLocked = false;
    m_vertexCursor = nullptr;
    m_indexCursor = nullptr;
    m_vertexLimit = 0;
    m_indexLimit = 0;
    return true;
}

bool CPIVertexBuffer::AddRenderNode(CPRenderNode* node)
{
    if (node == nullptr || node->IsShared() || FindPlaced(node) != -1)
        return false;
    const int vertexCount = node->GetVertexCount();
    const int indexCount = node->GetIndexCount();
    // Both starts are taken before WriteNode moves the counts. After a first node of 24 vertices
    // and 36 indices, the next one starts at vertex 24 and index 36.
    const int first = m_vertexTotal;
    const int firstIndex = m_indexCount;
    if (vertexCount <= 0 || !WriteNode(*node, vertexCount, indexCount, first))
        return false;
    // Overwrites an entry left under the same address whose handle is no longer current, since
    // FindPlaced reports such an entry as not placed.
    m_placed[node] = Placement{node->GetHandle(), first};
    m_runs.push_back(
        PlacedRun{node, node->GetMaterial().Get(), first, vertexCount, firstIndex, indexCount});
    m_vertexTotal += vertexCount;
    return true;
}

// Compares against the room left instead of adding, so large counts cannot overflow. A baseIndex
// of 65,000 leaves room for 536 vertices, the last one at index 65,535.
bool CPIVertexBuffer::Fits(int vertexCount, int indexCount, int baseIndex) const
{
    return m_verticesLocked && vertexCount > 0 && indexCount >= 0 && baseIndex >= 0 &&
           vertexCount <= m_vertexLimit - m_vertexCount &&
           indexCount <= m_indexLimit - m_indexCount &&
           vertexCount <= kMaxIndexedVertices - baseIndex;
}

bool CPIVertexBuffer::WriteNode(CPRenderNode& node, int vertexCount, int indexCount, int baseIndex)
{
    // The fill writes the node's geometry as it is now: one that grew since
    // its counts were taken would run past the room kept for it.
    if (!Fits(vertexCount, indexCount, baseIndex) || node.GetVertexCount() > vertexCount ||
        node.GetIndexCount() > indexCount)
        return false;
    // Indices the fill leaves unwritten stay degenerate.
    const auto indices = static_cast<std::size_t>(indexCount);
    FillIndices(m_indexCursor, indices, static_cast<CPRenderIndex>(baseIndex));
    node.Fill(m_vertexCursor, m_indexCursor, static_cast<CPRenderIndex>(baseIndex), 1);
    // Has to follow the fill, as it checks what the node wrote: with a base of 100 and 24
    // vertices, only 100 to 123 may remain.
    ClampIndices(m_indexCursor, indices, baseIndex, vertexCount);
    // The cursors move by the counts passed in, so a node that has shrunk since still takes up its
    // full room.
    m_vertexCursor += vertexCount;
    m_indexCursor += indexCount;
    m_indexCount += indexCount;
    m_vertexCount += vertexCount;
    return true;
}

// Leaves the cursors and an open lock alone. Called between two AddRenderNode calls, it would
// restart the index base at 0 while the vertex cursor stood further on.
void CPIVertexBuffer::Reset()
{
    m_placed.clear();
    m_runs.clear();
    m_vertexTotal = 0;
}

// Uses the pointer only as a key and never reads through it; the stored handle decides whether the
// entry still counts.
int CPIVertexBuffer::FindPlaced(const CPRenderNode* node) const
{
    const auto found = m_placed.find(node);
    if (found == m_placed.end() || !IsCurrentHandle(found->second.handle))
        return -1;
    return found->second.firstVertex;
}

bool CPIVertexBuffer::IsPlaced(const CPRenderNode& node) const
{
    const auto found = m_placed.find(&node);
    return found != m_placed.end() && found->second.handle == node.GetHandle();
}

IDirect3DVertexBuffer9* CPIVertexBuffer::GetVertexBuffer(int slot) const
{
    // The pointer is lent without an added reference and is good until ReleaseBuffers. A slot of
    // -1, as GetFilledSlot gives before the first unlock, yields null.
    return slot >= 0 && slot < GetSlotCount() ? m_vertexBuffers[slot] : nullptr;
}

IDirect3DIndexBuffer9* CPIVertexBuffer::GetIndexBuffer(int slot) const
{
    return slot >= 0 && slot < GetSlotCount() ? m_indexBuffers[slot] : nullptr;
}
