/*
 * Appends fields to one growing byte string and makes vertices with known values to put in it. The
 * writers return the block, so a test can chain a header and whole frames, or write a count that
 * does not match the data behind it.
 */
#pragma once
// Builds animation blocks byte by byte, little-endian, for the loader tests.

#include "core/PRenderVertex.h"

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

class AnimationBlock
{
public:
    AnimationBlock& Int(std::int32_t value)
    {
        // The bits are taken as unsigned before shifting, lowest byte first: -5 is written as FB
        // FF FF FF.
        const auto bits = static_cast<std::uint32_t>(value);
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
        return *this;
    }
    // The float's bit pattern is written, not its rounded value: 1.0f goes out as 00 00 80 3F.
    AnimationBlock& Float(float value) { return Int(std::bit_cast<std::int32_t>(value)); }
    AnimationBlock& Index(std::uint16_t value)
    {
        m_bytes.push_back(static_cast<char>(value & 0xFF));
        m_bytes.push_back(static_cast<char>(value >> 8));
        return *this;
    }
    AnimationBlock& Vertex(const CPRenderVertex& v)
    {
        // Twelve values of four bytes, 48 bytes a vertex; the order is the order in which the
        // loader must read them.
        Float(v.position.x).Float(v.position.y).Float(v.position.z);
        Float(v.normal.x).Float(v.normal.y).Float(v.normal.z);
        Int(static_cast<std::int32_t>(v.diffuse)).Int(static_cast<std::int32_t>(v.specular));
        Float(v.texture0.x).Float(v.texture0.y).Float(v.texture1.x).Float(v.texture1.y);
        return *this;
    }
    // A whole frame: vertex count, vertices, index count, indices.
    AnimationBlock& Frame(const std::vector<CPRenderVertex>& vertices,
                          const std::vector<std::uint16_t>& indices)
    {
        Int(static_cast<std::int32_t>(vertices.size()));
        for (const CPRenderVertex& vertex : vertices)
            Vertex(vertex);
        Int(static_cast<std::int32_t>(indices.size()));
        for (std::uint16_t index : indices)
            Index(index);
        return *this;
    }

    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

inline CPRenderVertex MakeVertex(float x, float y, float z)
{
    CPRenderVertex vertex;
    vertex.position = D3DXVECTOR3(x, y, z);
    vertex.normal = D3DXVECTOR3(0.0f, 0.0f, 1.0f);
    vertex.diffuse = 0x80402010;
    vertex.specular = 0x01020304;
    vertex.texture0 = D3DXVECTOR2(0.25f, 0.75f);
    vertex.texture1 = D3DXVECTOR2(0.5f, 1.5f);
    return vertex;
}
