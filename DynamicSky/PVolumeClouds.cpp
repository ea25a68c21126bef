/*
 * Builds one camera-facing triangle list from the puffs of the given cloud sets. DrawSets takes
 * the camera axes from the view matrix, has CollectQuads gather a depth for each puff, sorts those
 * entries and lets AppendQuad expand them into corners for the base class to upload and draw. The
 * entries hold cloud pointers and puff indices rather than copies, so the clouds must stay alive
 * and keep their puffs until the last quad is appended.
 */
#include "DynamicSky/PVolumeClouds.h"

#include "DynamicSky/PCloudSet.h"
#include "DynamicSky/SkyOutputs.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{

// Both triangles share the diagonal from corner 0 to corner 2. With 8 vertices already stored, a
// quad's indices become 8, 9, 10, 8, 10, 11.
constexpr std::array<WORD, 6> kQuadIndices = {0, 1, 2, 0, 2, 3};

D3DCOLOR PuffColour(float alpha, const std::array<float, 6>& colours, std::size_t first)
{
    return PackSkyColour(alpha, colours[first], colours[first + 1], colours[first + 2]);
}

} // namespace

CPVolumeClouds::CPVolumeClouds()
{
    SetTexture(kTextureName);
    SetEffect(kEffectName);
}

HRESULT CPVolumeClouds::DrawSets(const std::vector<CPCloudSet*>& sets, const D3DXMATRIX& view,
                                 float step)
{
    // The camera's axes in world space are the columns of the view matrix.
    const D3DXVECTOR3 right(view._11, view._21, view._31);
    const D3DXVECTOR3 up(view._12, view._22, view._32);
    const D3DXVECTOR3 forward(view._13, view._23, view._33);
    std::vector<Quad> quads = CollectQuads(sets, forward);
    // Done ahead of the empty check, so clear clouds and clouds beyond the puff limit lose their
    // marks too.
    for (CPCloudSet* set : sets)
    {
        for (CPCloud* cloud : set->GetCloudPointers())
            cloud->ClearChangeMarks();
    }
    if (quads.empty())
        return S_OK;
    // Blending needs the far puffs drawn first. The stable sort keeps puffs of equal depth in
    // gathering order, so they don't swap places arbitrarily between frames.
    std::stable_sort(quads.begin(), quads.end(),
                     [](const Quad& a, const Quad& b) { return a.depth > b.depth; });
    VertexList vertices;
    IndexList indices;
    vertices.reserve(quads.size() * 4);
    indices.reserve(quads.size() * 6);
    for (const Quad& quad : quads)
        AppendQuad(quad, right, up, vertices, indices);
    const HRESULT status = SetGeometry(vertices, indices, false);
    if (status < 0)
        return status;
    return Draw(step);
}

std::vector<CPVolumeClouds::Quad> CPVolumeClouds::CollectQuads(const std::vector<CPCloudSet*>& sets,
                                                               const D3DXVECTOR3& forward) const
{
    std::vector<Quad> quads;
    for (const CPCloudSet* set : sets)
    {
        for (const CPCloud* cloud : set->GetCloudPointers())
        {
            if (cloud->IsClear())
                continue;
            const std::vector<PCloudPuff>& puffs = cloud->GetPuffs();
            // Once the limit is reached, later clouds add nothing. 5000 puffs make 20000 vertices
            // and 30000 indices, which fits both buffers.
            for (std::size_t puff = 0; puff < puffs.size() && quads.size() < kMaxPuffs; ++puff)
            {
                const D3DXVECTOR3 centre = cloud->GetWorldPosition() + puffs[puff].position;
                // The view matrix's translation is left out: it would add the same amount to every
                // depth, so the order is the same without it.
                const float depth = D3DXVec3Dot(&centre, &forward);
                // A NaN depth would break the strict ordering that the sort requires, so it counts
                // as 0.
                quads.push_back({cloud, puff, std::isnan(depth) ? 0.0f : depth});
            }
        }
    }
    return quads;
}

void CPVolumeClouds::AppendQuad(const Quad& quad, const D3DXVECTOR3& right, const D3DXVECTOR3& up,
                                VertexList& vertices, IndexList& indices) const
{
    const PCloudPuff& puff = quad.cloud->GetPuffs()[quad.puff];
    const D3DXVECTOR3 centre = quad.cloud->GetWorldPosition() + puff.position;
    // Width and height reach from the centre to each side: a width of 10 gives a quad 20 units
    // across.
    const D3DXVECTOR3 across = right * puff.width;
    const D3DXVECTOR3 along = up * puff.height;
    const float alpha = CPCloud::kClear - quad.cloud->GetTransparency();
    const D3DCOLOR top = PuffColour(alpha, quad.cloud->GetColours(), 0);
    const D3DCOLOR bottom = PuffColour(alpha, quad.cloud->GetColours(), 3);
    struct Corner
    {
        D3DXVECTOR3 position;
        D3DCOLOR colour;
        float u, v;
    };
    const std::array<Corner, 4> corners = {{
        {centre - across + along, top, 0.0f, 0.0f},
        {centre + across + along, top, 1.0f, 0.0f},
        {centre + across - along, bottom, 1.0f, 1.0f},
        {centre - across - along, bottom, 0.0f, 1.0f},
    }};
    // The puff limit keeps this at 19996 or below, so the cast to WORD loses nothing.
    const WORD first = static_cast<WORD>(vertices.size());
    for (const Corner& corner : corners)
    {
        Vertex vertex;
        vertex.x = corner.position.x;
        vertex.y = corner.position.y;
        vertex.z = corner.position.z;
        vertex.nz = 1.0f;
        vertex.diffuse = corner.colour;
        vertex.u0 = corner.u;
        vertex.v0 = corner.v;
        vertex.u1 = corner.u;
        vertex.v1 = corner.v;
        vertices.push_back(vertex);
    }
    for (const WORD offset : kQuadIndices)
        indices.push_back(static_cast<WORD>(first + offset));
}
