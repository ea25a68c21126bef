#include "Render/StaticGeometryKey.h"

#include <bit>
#include <cstdint>
#include <cstdio>

namespace
{

// 64-bit FNV-1a over the bytes of each value, least significant first.
class GeometryHash
{
public:
    void Add(std::uint64_t value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
        {
            m_hash ^= (value >> (8 * i)) & 0xFF;
            m_hash *= 0x100000001B3ull;
        }
    }
    void Add(float value) { Add(std::bit_cast<std::uint32_t>(value), 4); }
    void Add(const D3DXVECTOR3& v)
    {
        Add(v.x);
        Add(v.y);
        Add(v.z);
    }
    void Add(const D3DXVECTOR2& v)
    {
        Add(v.x);
        Add(v.y);
    }
    void Add(const CPRenderVertex& vertex)
    {
        Add(vertex.position);
        Add(vertex.normal);
        Add(vertex.diffuse, 4);
        Add(vertex.specular, 4);
        Add(vertex.texture0);
        Add(vertex.texture1);
    }
    std::uint64_t Value() const { return m_hash; }

private:
    std::uint64_t m_hash = 0xCBF29CE484222325ull;
};

} // namespace

std::string StaticGeometryKey(const std::string& objectName,
                              const std::vector<CPRenderVertex>& vertices,
                              const std::vector<CPRenderIndex>& indices)
{
    if (vertices.empty() || indices.empty())
        return {};
    GeometryHash hash;
    hash.Add(vertices.size(), 8);
    for (const CPRenderVertex& vertex : vertices)
        hash.Add(vertex);
    hash.Add(indices.size(), 8);
    for (CPRenderIndex index : indices)
        hash.Add(index, 2);
    char digits[17];
    std::snprintf(digits, sizeof(digits), "%016llx", static_cast<unsigned long long>(hash.Value()));
    return objectName + "#" + digits;
}
