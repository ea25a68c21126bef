/*
 * Turns numbers, strings, vectors and whole mesh records into a growing byte string; each writer
 * returns the builder, so calls chain in file order. The record writers are built from smaller
 * ones, which end in Int, Index or Raw, where the bytes are appended. Nothing is aligned or
 * checked against a format, so the order of calls is the file's layout.
 */
#include "tests/support/LittleEndianBytes.h"

#include <algorithm>
#include <bit>

LittleEndianBytes& LittleEndianBytes::Int(std::int32_t value)
{
    // Shifting an unsigned copy gives the same bytes on any machine: -2 becomes 0xFFFFFFFE and is
    // stored as FE FF FF FF.
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        m_bytes.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
    return *this;
}

LittleEndianBytes& LittleEndianBytes::Float(float value)
{
    return Int(std::bit_cast<std::int32_t>(value));
}

LittleEndianBytes& LittleEndianBytes::Index(std::uint16_t value)
{
    m_bytes.push_back(static_cast<char>(value & 0xFF));
    m_bytes.push_back(static_cast<char>(value >> 8));
    return *this;
}

LittleEndianBytes& LittleEndianBytes::Raw(const std::string& bytes)
{
    m_bytes += bytes;
    return *this;
}

LittleEndianBytes& LittleEndianBytes::Vector3(const D3DXVECTOR3& v)
{
    return Float(v.x).Float(v.y).Float(v.z);
}

LittleEndianBytes& LittleEndianBytes::Quaternion(const D3DXQUATERNION& q)
{
    return Float(q.x).Float(q.y).Float(q.z).Float(q.w);
}

LittleEndianBytes& LittleEndianBytes::Fill(int count, float filler)
{
    for (int i = 0; i < count; ++i)
        Float(filler);
    return *this;
}

LittleEndianBytes& LittleEndianBytes::Vertex(const CPRenderVertex& v)
{
    Vector3(v.position).Vector3(v.normal);
    Int(static_cast<std::int32_t>(v.diffuse)).Int(static_cast<std::int32_t>(v.specular));
    return Float(v.texture0.x).Float(v.texture0.y).Float(v.texture1.x).Float(v.texture1.y);
}

LittleEndianBytes& LittleEndianBytes::Name(const std::string& name)
{
    std::string field = name.substr(0, kNameBytes);
    field.resize(kNameBytes, '\0');
    return Raw(field);
}

LittleEndianBytes& LittleEndianBytes::LengthPrefixed(const std::string& text)
{
    return Int(static_cast<std::int32_t>(text.size())).Raw(text);
}

LittleEndianBytes& LittleEndianBytes::Placement(const CPMeshPlacement& placement)
{
    return Vector3(placement.position).Quaternion(placement.rotation);
}

LittleEndianBytes& LittleEndianBytes::Body(const CPMeshBody& body, float filler)
{
    // One filler, three sizes and eight fillers come before the mass, so it starts at 4 * 12 = 48.
    Fill(1, filler).Float(body.size1).Float(body.size2).Float(body.size3);
    return Fill(8, filler).Float(body.mass);
}

LittleEndianBytes& LittleEndianBytes::Geometry(const CPMeshGeometry& g)
{
    Int(g.kind).Float(g.size1).Float(g.size2).Float(g.size3);
    return Vector3(g.position).Quaternion(g.rotation).Float(g.radius).Float(g.mass);
}

LittleEndianBytes& LittleEndianBytes::PartBox(const CPMeshPartBox& box, float filler)
{
    Vector3(box.centre).Fill(1, filler).Vector3(box.halfExtents);
    // With the 7 floats above, these 17 make 24 floats, or 96 bytes.
    return Fill(17, filler);
}

LittleEndianBytes& LittleEndianBytes::ColumnMatrix(const D3DXMATRIX& matrix)
{
    // Row 3 is included, so a translation lands in the 4th, 8th and 12th floats. The fourth column
    // is dropped, so only matrices where it is (0, 0, 0, 1) survive a round trip.
    for (unsigned column = 0; column < 3; ++column)
        for (unsigned row = 0; row < 4; ++row)
            Float(matrix(row, column));
    return *this;
}

CPRenderVertex FixtureVertex(float x, float y, float z)
{
    CPRenderVertex vertex;
    vertex.position = D3DXVECTOR3(x, y, z);
    vertex.normal = D3DXVECTOR3(0.0f, 0.6f, 0.8f);
    // Each colour has four different bytes, so a reader that swaps channels gets a different
    // value.
    vertex.diffuse = 0x80402010;
    vertex.specular = 0x01020304;
    vertex.texture0 = D3DXVECTOR2(0.25f, 0.75f);
    vertex.texture1 = D3DXVECTOR2(0.5f, 1.5f);
    return vertex;
}
