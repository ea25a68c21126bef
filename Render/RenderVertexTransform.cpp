/*
 * Positions and normals are carried through a matrix one at a time or in bulk, and triangle
 * indices are rebased to follow the vertices. The sign of UpperDeterminant is what tells a
 * mirroring matrix, the case WriteTriangleIndices has a flag for.
 */
#include "Render/RenderVertexTransform.h"

D3DXVECTOR3 TransformPoint(const D3DXMATRIX& matrix, const D3DXVECTOR3& point)
{
    // With row vectors the translation sits in the fourth row, so it is added after the 3x3 part.
    return TransformDirection(matrix, point) + D3DXVECTOR3(matrix._41, matrix._42, matrix._43);
}

D3DXVECTOR3 TransformDirection(const D3DXMATRIX& matrix, const D3DXVECTOR3& direction)
{
    return {direction.x * matrix._11 + direction.y * matrix._21 + direction.z * matrix._31,
            direction.x * matrix._12 + direction.y * matrix._22 + direction.z * matrix._32,
            direction.x * matrix._13 + direction.y * matrix._23 + direction.z * matrix._33};
}

float UpperDeterminant(const D3DXMATRIX& m)
{
    // Expanded along the first row; a scale of (-1, 1, 1) gives -1.
    return m._11 * (m._22 * m._33 - m._23 * m._32) - m._12 * (m._21 * m._33 - m._23 * m._31) +
           m._13 * (m._21 * m._32 - m._22 * m._31);
}

void TransformVertexInto(const D3DXMATRIX& matrix, const CPRenderVertex& vertex,
                         CPRenderVertex& target)
{
    target.position = TransformPoint(matrix, vertex.position);
    target.normal = TransformDirection(matrix, vertex.normal);
}

void PlaceVertices(const D3DXMATRIX& matrix, const CPRenderVertex* vertices, std::size_t count,
                   CPRenderVertex* targets)
{
    const D3DXMATRIX m = matrix;
    for (std::size_t i = 0; i < count; ++i)
    {
        // Position and normal are copied before the target is written, so `targets` may be the
        // same array as `vertices`.
        const D3DXVECTOR3 p = vertices[i].position;
        const D3DXVECTOR3 n = vertices[i].normal;
        CPRenderVertex& target = targets[i];
        target.position = D3DXVECTOR3(p.x * m._11 + p.y * m._21 + p.z * m._31 + m._41,
                                      p.x * m._12 + p.y * m._22 + p.z * m._32 + m._42,
                                      p.x * m._13 + p.y * m._23 + p.z * m._33 + m._43);
        target.normal = D3DXVECTOR3(n.x * m._11 + n.y * m._21 + n.z * m._31,
                                    n.x * m._12 + n.y * m._22 + n.z * m._32,
                                    n.x * m._13 + n.y * m._23 + n.z * m._33);
        target.diffuse = vertices[i].diffuse;
    }
}

void WriteTriangleIndices(const CPRenderIndex* source, std::size_t count, int baseIndex,
                          bool mirrored, CPRenderIndex* destination)
{
    for (std::size_t k = 0; k < count; ++k)
    {
        const std::size_t corner = k % 3;
        std::size_t from = k;
        // The last test asks whether the triangle is whole. With base 100, mirrored 0 1 2 becomes
        // 100 102 101; with count 5, indices 3 and 4 keep their order. The swap reads ahead and
        // back in `source`, so a mirrored call needs a separate destination.
        if (mirrored && corner != 0 && k - corner + 2 < count)
            from = corner == 1 ? k + 1 : k - 1;
        destination[k] = static_cast<CPRenderIndex>(baseIndex + source[from]);
    }
}
