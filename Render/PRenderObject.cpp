/*
 * Holds one mesh as object-space vertices and indices and draws it by one of two routes. An
 * unshared mesh keeps world vertices placed by its owner, refreshes them during Fill when the
 * owner has moved, and writes them through its effects into a batch. A shared mesh reports zero
 * counts and refers to a renderer-owned static buffer found by name. StopSharing is the way back
 * from the second route to the first, so the geometry setters and SetShared(false) go through it.
 */
#include "Render/PRenderObject.h"

#include "Render/IndexWrites.h"
#include "Render/PRender.h"
#include "Render/RenderVertexTransform.h"
#include "core/Globals.h"
#include "core/PGameObject.h"

#include <algorithm>
#include <cstddef>
#include <utility>

CPRenderObject::CPRenderObject(CPGameObject* owner) : m_owner(owner)
{
    // D3DXMATRIX's default constructor leaves its elements unset, so the matrix needs a value
    // until SetWorldMatrix is called.
    D3DXMatrixIdentity(&m_worldMatrix);
}

CPRenderObject::~CPRenderObject() = default;

unsigned int CPRenderObject::GetInstanceSize() const
{
    return sizeof(CPRenderObject);
}

std::string CPRenderObject::GetTypeName() const
{
    return "CPRenderObject";
}

void CPRenderObject::SetShared(bool shared)
{
    if (shared)
        m_shared = true;
    else
        StopSharing();
}

int CPRenderObject::WorldVertexCount() const
{
    return m_shared ? 0 : static_cast<int>(m_worldVertices.size());
}

int CPRenderObject::GetVertexCount()
{
    return WorldVertexCount();
}

int CPRenderObject::GetIndexCount()
{
    // Tied to the vertex count because Fill writes no indices either when that count is zero.
    return WorldVertexCount() > 0 ? static_cast<int>(m_indices.size()) : 0;
}

void CPRenderObject::Fill(CPRenderVertex* vertices, CPRenderIndex* indices, int baseIndex, int)
{
    const int count = WorldVertexCount();
    if (count == 0)
        return;
    // Must precede the copy, or the batch gets the old placement. It rewrites the vertices in
    // place, so `count` stays valid.
    RefreshWorldVerticesIfMoved();
    ApplyVertexEffects(m_effects, vertices, m_worldVertices.data(), count);
    // With a base of 100, index 2 is written as 102.
    OffsetIndices(m_indices.data(), m_indices.size(), baseIndex, indices);
}

void CPRenderObject::RefreshWorldVerticesIfMoved()
{
    CPGameObject* owner = GetOwner();
    if (owner == nullptr || !owner->HasTransformChanged())
        return;
    UpdateWorldVertices();
    owner->ClearTransformChanged();
}

void CPRenderObject::CopyIndices(CPRenderIndex* indices, int, int& firstIndex, int& lastIndex)
{
    // The two outputs keep the caller's values on this path.
    if (m_worldVertices.empty() || m_indices.empty())
        return;
    std::copy(m_indices.begin(), m_indices.end(), indices);
    // These are the end elements, not the smallest and largest: indices 4, 9, 2 give 4 and 2.
    firstIndex = m_indices.front();
    lastIndex = m_indices.back();
}

CPRefPtrT<CPRenderNode> CPRenderObject::CopyFor(CPGameObject* owner) const
{
    auto* copy = new CPRenderObject(owner);
    copy->CopyFrom(*this);
    return copy;
}

void CPRenderObject::CopyFrom(const CPRenderObject& source)
{
    if (&source == this)
        return;
    m_vertices = source.m_vertices;
    m_worldVertices = source.m_worldVertices;
    m_indices = source.m_indices;
    SetMaterial(source.GetMaterial());
    // Follows the geometry copy because clearing the flag on a shared mesh rebuilds its world
    // vertices from m_vertices.
    SetShared(source.IsShared());
    if (IsShared())
    {
        // The name is the cache key, so it must be set before the fetch.
        m_sharedName = source.m_sharedName;
        FetchSharedBuffer();
    }
    m_effects = CloneVertexEffects(source.m_effects);
}

void CPRenderObject::FetchSharedBuffer()
{
    if (g_Render == nullptr)
    {
        m_sharedBuffer = nullptr;
        return;
    }
    m_sharedBuffer = g_Render->GetStaticBuffer(m_sharedName, m_vertices.data(), m_indices.data(),
                                               static_cast<int>(m_vertices.size()),
                                               static_cast<int>(m_indices.size()));
}

CPGameObject* CPRenderObject::GetOwner() const
{
    return m_owner.Get();
}

void CPRenderObject::SetOwner(CPGameObject* owner)
{
    m_owner = owner;
}

void CPRenderObject::SetMaterial(CPRefPtrT<CPMaterial> material)
{
    m_material = material.Get();
}

void CPRenderObject::TransformVertices(const D3DXMATRIX& transform)
{
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    if (transform == identity)
        return;
    for (CPRenderVertex& vertex : m_vertices)
        TransformVertexInto(transform, vertex, vertex);
    StopSharing();
}

// The shared buffer holds the geometry as it was loaded; a mesh whose geometry
// changed draws its own again, from world vertices made of the new geometry.
void CPRenderObject::StopSharing()
{
    if (!m_shared)
        return;
    // Cleared first, since UpdateWorldVertices returns early while the flag is set.
    m_shared = false;
    m_sharedName.clear();
    m_sharedBuffer = nullptr;
    // Gives the array its full size, and leaves object-space positions when there is no owner.
    m_worldVertices = m_vertices;
    UpdateWorldVertices();
}

void CPRenderObject::UpdateWorldVertices()
{
    const CPGameObject* owner = GetOwner();
    if (m_shared || owner == nullptr)
        return;
    const D3DXMATRIX& world = owner->GetWorldMatrix();
    // The accessors can resize either array alone; with 8 vertices and 6 world vertices, 6 are
    // placed.
    PlaceVertices(world, m_vertices.data(), std::min(m_vertices.size(), m_worldVertices.size()),
                  m_worldVertices.data());
    if (m_boxesFollow)
        UpdatePartBoxes(world);
}

void CPRenderObject::UpdatePartBoxes(const D3DXMATRIX& world)
{
    for (CPPartBox& part : m_partBoxes)
    {
        if (part.weight >= 1.0f)
            continue;
        // In D3DX's row-vector order the box's local placement applies first, then the owner's.
        part.box.SetWorldMatrix(part.box.GetLocalMatrix() * world);
        part.box.Update();
    }
}

void CPRenderObject::SetGeometry(std::vector<CPRenderVertex> vertices,
                                 std::vector<CPRenderIndex> indices)
{
    m_vertices = std::move(vertices);
    m_indices = std::move(indices);
    StopSharing();
    // StopSharing does nothing on an unshared mesh, so the world array is resized here for both
    // cases.
    m_worldVertices = m_vertices;
    UpdateWorldVertices();
}

void CPRenderObject::AddVertexEffect(std::unique_ptr<CPVertexEffect> effect)
{
    AppendVertexEffect(m_effects, std::move(effect));
}
