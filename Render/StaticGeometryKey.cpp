#include "Render/StaticGeometryKey.h"

#include <bit>
#include <cstdint>
#include <cstdio>

namespace
{

// FNV-1a with whole values for bytes: each step is one-to-one in the value
// and in the hash so far, so a geometry that differs from another in one
// value never gets its hash. A final mix spreads every bit over the digits.
class GeometryHash
{
public:
    void Add(std::uint64_t value)
    {
        m_hash ^= value;
        m_hash *= 0x100000001B3ull;
    }
    void Add(float value) { Add(std::uint64_t{std::bit_cast<std::uint32_t>(value)}); }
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
        Add(std::uint64_t{vertex.diffuse});
        Add(std::uint64_t{vertex.specular});
        Add(vertex.texture0);
        Add(vertex.texture1);
    }
    std::uint64_t Value() const
    {
        std::uint64_t mixed = m_hash;
        mixed ^= mixed >> 33;
        mixed *= 0xFF51AFD7ED558CCDull;
        mixed ^= mixed >> 33;
        return mixed;
    }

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
    hash.Add(vertices.size());
    for (const CPRenderVertex& vertex : vertices)
        hash.Add(vertex);
    hash.Add(indices.size());
    for (CPRenderIndex index : indices)
        hash.Add(std::uint64_t{index});
    char digits[17];
    std::snprintf(digits, sizeof(digits), "%016llx", static_cast<unsigned long long>(hash.Value()));
    return objectName + "#" + digits;
}
