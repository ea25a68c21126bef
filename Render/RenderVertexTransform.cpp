#include "Render/RenderVertexTransform.h"

D3DXVECTOR3 TransformPoint(const D3DXMATRIX& matrix, const D3DXVECTOR3& point)
{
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
    return m._11 * (m._22 * m._33 - m._23 * m._32) - m._12 * (m._21 * m._33 - m._23 * m._31) +
           m._13 * (m._21 * m._32 - m._22 * m._31);
}

void TransformVertexInto(const D3DXMATRIX& matrix, const CPRenderVertex& vertex,
                         CPRenderVertex& target)
{
    target.position = TransformPoint(matrix, vertex.position);
    target.normal = TransformDirection(matrix, vertex.normal);
}

void WriteTriangleIndices(const CPRenderIndex* source, std::size_t count, int baseIndex,
                          bool mirrored, CPRenderIndex* destination)
{
    for (std::size_t k = 0; k < count; ++k)
    {
        const std::size_t corner = k % 3;
        std::size_t from = k;
        if (mirrored && corner != 0 && k - corner + 2 < count)
            from = corner == 1 ? k + 1 : k - 1;
        destination[k] = static_cast<CPRenderIndex>(baseIndex + source[from]);
    }
}
