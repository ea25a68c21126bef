#pragma once
// The batch of one material: the render nodes queued this frame, in arrival
// order, with the vertices and indices each reserved and the running totals.
// The frame draw fills the batch's dynamic buffers from the nodes in one lock
// and draws them; geometry past 65,536 vertices goes into further draws, each
// indexed from its own first vertex, so 16-bit indices never wrap.
//
// Nodes are held with their serial: a node that ends before the draw is
// skipped. A device loss releases the buffers (they live in the default pool)
// and clears the ready flag; the next fill makes them again.

#include "Render/PDeviceListener.h"
#include "Render/PIVertexBuffer.h"
#include "Render/PMaterial.h"
#include "Render/PRenderNode.h"
#include "core/PHeldRef.h"
#include "core/PObject.h"
#include "core/PRefPtr.h"
#include "platform/d3d9/D3D9.h"

#include <cstddef>
#include <string>
#include <vector>

class CPIVBlock : public CPObject, public CPDeviceListener
{
public:
    // Bounds of one frame's totals; nodes past them are refused.
    static constexpr int kMaxVertexTotal = 1 << 20;
    static constexpr int kMaxIndexTotal = 1 << 22;
    static constexpr int kBufferSlots = 2;
    static constexpr DWORD kBufferUsage = D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY;

    // One draw call over the filled buffers; its indices count from
    // baseVertex.
    struct DrawRange
    {
        int baseVertex = 0;
        int vertexCount = 0;
        int firstIndex = 0;
        int indexCount = 0;
    };

    // The batch of `material` (null for nodes without one).
    explicit CPIVBlock(CPRefPtr shared = CPRefPtr(), CPMaterial* material = nullptr);
    ~CPIVBlock() override;
    CPIVBlock(const CPIVBlock&) = delete;
    CPIVBlock& operator=(const CPIVBlock&) = delete;

    unsigned int GetInstanceSize() const override;
    std::string GetTypeName() const override;

    void OnLostDevice() override;
    void OnResetDevice() override {}

    // Appends the node and reserves its counts, asked once each (indices
    // first); a shared node is listed and reserves nothing. Index counts are
    // reserved in whole triangles. False, with nothing listed, for a null
    // node, negative counts, more vertices than 16-bit indices address, or
    // totals past the bounds.
    bool AddNode(CPRefPtrT<CPRenderNode> node);
    int GetIndexTotal() const { return m_indexTotal; }
    int GetVertexTotal() const { return m_vertexTotal; }
    std::size_t GetNodeCount() const { return m_nodes.size(); }
    // The listed node while it lives, else null.
    CPRenderNode* GetNode(std::size_t index) const;

    // Makes the buffers when needed and fills them from the live nodes that
    // reserved vertices, leaving out nodes placed in `merged` (drawn from
    // there). False when there is nothing to draw or the device refused.
    bool FillBuffers(IDirect3DDevice9* device, const CPIVertexBuffer* merged);
    const std::vector<DrawRange>& GetRanges() const { return m_ranges; }
    // Binds the filled buffers and draws every range as a triangle list;
    // returns the draws the device accepted.
    int Draw(IDirect3DDevice9* device) const;
    // Empties the node list, the totals and the ranges.
    void Clear();

    bool IsReady() const { return m_ready; }
    const CPIVertexBuffer& GetBuffers() const { return m_buffers; }
    CPObject* GetSharedReference() const { return m_shared.Get(); }
    // The material while it lives, else null.
    CPMaterial* GetMaterial() const { return m_material.Get(); }

private:
    struct Reserved
    {
        CPHeldRef<CPRenderNode> node;
        int vertexCount = 0;
        int indexCount = 0;
    };

    bool EnsureBuffers(IDirect3DDevice9* device);
    void WriteNodes(const CPIVertexBuffer* merged);

    int m_indexTotal = 0;
    int m_vertexTotal = 0;
    bool m_ready = false;
    CPIVertexBuffer m_buffers;
    CPHeldRef<CPObject> m_shared;
    CPHeldRef<CPMaterial> m_material;
    std::vector<Reserved> m_nodes;
    std::vector<DrawRange> m_ranges;
};
