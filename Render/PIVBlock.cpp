/*
 * Collects one material's render nodes, then merges their geometry into shared buffers and draws
 * it in as few calls as 16-bit indices allow. AddNode only reserves counts; FillBuffers sizes and
 * locks the buffers from those totals and has WriteNodes copy the geometry and record the draw
 * ranges. Draw then replays the ranges, so it must follow a successful fill. Clear readies the
 * batch for new nodes but keeps the buffers for reuse.
 */
#include "Render/PIVBlock.h"

#include <algorithm>
#include <bit>

namespace
{

// Whole triangles: the next node's indices start on a triangle.
int WholeTriangles(int indexCount)
{
    // Rounds up to a multiple of three: 4 becomes 6, while 6 stays 6.
    return (indexCount + 2) / 3 * 3;
}

// Capacities grow in powers of two so that a growing scene remakes its
// buffers rarely.
int Capacity(int count)
{
    // A total of 1000 gives 1024, and zero gives 1, so a buffer is never requested with no room.
    return static_cast<int>(std::bit_ceil(static_cast<unsigned int>(std::max(count, 1))));
}

} // namespace

CPIVBlock::CPIVBlock(CPRefPtr shared, CPMaterial* material)
    : m_shared(shared.Get()), m_material(material)
{
}

CPIVBlock::~CPIVBlock() = default;

unsigned int CPIVBlock::GetInstanceSize() const
{
    return sizeof(CPIVBlock);
}

std::string CPIVBlock::GetTypeName() const
{
    return "CPIVBlock";
}

void CPIVBlock::OnLostDevice()
{
    m_buffers.ReleaseBuffers();
    // The ranges point into the released buffers, so they go too; the nodes and totals stay, which
    // lets a later fill rebuild everything.
    m_ranges.clear();
    m_ready = false;
}

bool CPIVBlock::AddNode(CPRefPtrT<CPRenderNode> node)
{
    if (!node.IsSet())
        return false;
    if (node->IsShared())
    {
        m_nodes.push_back(Reserved{node.Get(), 0, 0});
        return true;
    }
    const int indexCount = node->GetIndexCount();
    const int vertexCount = node->GetVertexCount();
    // The totals are compared with the room that is left instead of being added first, so the
    // running sums cannot overflow.
    const bool fits = indexCount >= 0 && vertexCount >= 0 &&
                      vertexCount <= CPIVertexBuffer::kMaxIndexedVertices &&
                      vertexCount <= kMaxVertexTotal - m_vertexTotal &&
                      WholeTriangles(indexCount) <= kMaxIndexTotal - m_indexTotal;
    if (!fits)
        return false;
    // A node without vertices is listed but reserves no indices, since WriteNodes skips it and
    // would never fill them.
    const int reservedIndices = vertexCount > 0 ? WholeTriangles(indexCount) : 0;
    m_nodes.push_back(Reserved{node.Get(), vertexCount, reservedIndices});
    m_indexTotal += reservedIndices;
    m_vertexTotal += vertexCount;
    return true;
}

CPRenderNode* CPIVBlock::GetNode(std::size_t index) const
{
    return index < m_nodes.size() ? m_nodes[index].node.Get() : nullptr;
}

bool CPIVBlock::EnsureBuffers(IDirect3DDevice9* device)
{
    // The index side asks for at least 1 to match the lock in FillBuffers, which requests one
    // index even when none are reserved.
    const bool roomy = m_buffers.GetVertexCapacity() >= m_vertexTotal &&
                       m_buffers.GetIndexCapacity() >= std::max(m_indexTotal, 1);
    if (m_ready && roomy)
        return true;
    m_ready = m_buffers.Create(device, kBufferSlots, Capacity(m_vertexTotal),
                               Capacity(m_indexTotal), kBufferUsage, D3DPOOL_DEFAULT);
    return m_ready;
}

bool CPIVBlock::FillBuffers(IDirect3DDevice9* device, const CPIVertexBuffer* merged)
{
    // Clearing first means that a fill that fails leaves Draw with nothing to draw instead of
    // stale ranges.
    m_ranges.clear();
    if (m_vertexTotal == 0 || device == nullptr || !EnsureBuffers(device))
        return false;
    if (!m_buffers.Lock(m_vertexTotal, std::max(m_indexTotal, 1), true, -1))
        return false;
    WriteNodes(merged);
    m_buffers.Unlock(true);
    // Drops ranges without a whole triangle, including the empty one that WriteNodes leaves when
    // every node was skipped.
    std::erase_if(m_ranges, [](const DrawRange& range) { return range.indexCount < 3; });
    return !m_ranges.empty();
}

// Writes each drawable node at the end of the current range; a node that would
// take the range past 65,536 vertices starts a new one.
void CPIVBlock::WriteNodes(const CPIVertexBuffer* merged)
{
    DrawRange range;
    for (const Reserved& reserved : m_nodes)
    {
        if (reserved.vertexCount == 0)
            continue;
        CPRenderNode* node = reserved.node.Get();
        if (node == nullptr || (merged != nullptr && merged->IsPlaced(*node)))
            continue;
        // With 60,000 vertices in the range, a node of 10,000 would make 70,000, so the range is
        // closed and the next one starts at base vertex 60,000 with indices from 0 again. AddNode
        // limits each node, so one always fits in an empty range.
        if (range.vertexCount + reserved.vertexCount > CPIVertexBuffer::kMaxIndexedVertices)
        {
            m_ranges.push_back(range);
            range = DrawRange{m_buffers.GetVertexCount(), 0, m_buffers.GetIndexCount(), 0};
        }
        // The range's vertex count is the node's offset from the base vertex. It grows only when
        // the write succeeds, so a refused node adds nothing to the draw.
        if (m_buffers.WriteNode(*node, reserved.vertexCount, reserved.indexCount,
                                range.vertexCount))
        {
            range.vertexCount += reserved.vertexCount;
            range.indexCount += reserved.indexCount;
        }
    }
    m_ranges.push_back(range);
}

int CPIVBlock::Draw(IDirect3DDevice9* device) const
{
    const int slot = m_buffers.GetFilledSlot();
    if (device == nullptr || m_ranges.empty() || m_buffers.GetVertexBuffer(slot) == nullptr)
        return 0;
    // Only geometry state is bound here; the material is not applied, so its state must already be
    // set on the device.
    device->SetStreamSource(0, m_buffers.GetVertexBuffer(slot), 0, sizeof(CPRenderVertex));
    device->SetIndices(m_buffers.GetIndexBuffer(slot));
    device->SetFVF(CPRenderVertex::kFVF);
    int accepted = 0;
    for (const DrawRange& range : m_ranges)
    {
        // Indices count from the range's base vertex, hence the minimum index of 0; a range of 12
        // indices draws 4 triangles.
        const HRESULT hr = device->DrawIndexedPrimitive(
            D3DPT_TRIANGLELIST, range.baseVertex, 0, static_cast<UINT>(range.vertexCount),
            static_cast<UINT>(range.firstIndex), static_cast<UINT>(range.indexCount / 3));
        accepted += SUCCEEDED(hr) ? 1 : 0;
    }
    return accepted;
}

void CPIVBlock::Clear()
{
    m_nodes.clear();
    m_ranges.clear();
    m_indexTotal = 0;
    m_vertexTotal = 0;
}
