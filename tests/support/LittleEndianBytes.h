#pragma once
// Writes the fields of the binary mesh, animated-mesh and part-animation
// files byte by byte, little-endian, for fixtures made in code.

#include "Render/MeshFileRecords.h"
#include "core/PRenderVertex.h"
#include "platform/d3dx/D3DX9Math.h"

#include <cstdint>
#include <string>

class LittleEndianBytes
{
public:
    static constexpr std::size_t kNameBytes = 260;

    LittleEndianBytes& Int(std::int32_t value);
    LittleEndianBytes& Float(float value);
    LittleEndianBytes& Index(std::uint16_t value);
    LittleEndianBytes& Raw(const std::string& bytes);
    // 48 bytes: position, normal, diffuse, specular, two texture pairs.
    LittleEndianBytes& Vertex(const CPRenderVertex& vertex);
    // A 260-byte name field: the name, then zeros. A name of 260 bytes or
    // more fills the field (cut at 260) and has no terminating zero.
    LittleEndianBytes& Name(const std::string& name);
    // A 32-bit length and the bytes.
    LittleEndianBytes& LengthPrefixed(const std::string& text);
    // 28 bytes: position, rotation.
    LittleEndianBytes& Placement(const CPMeshPlacement& placement);
    // 52 bytes: sizes at 4, 8, 12, mass at 48, the rest filled with `filler`.
    LittleEndianBytes& Body(const CPMeshBody& body, float filler = 0.0f);
    // 52 bytes: kind, three sizes, position, rotation, radius, mass.
    LittleEndianBytes& Geometry(const CPMeshGeometry& geometry);
    // 96 bytes: centre at 0, half extents at 16, the rest filled with `filler`.
    LittleEndianBytes& PartBox(const CPMeshPartBox& box, float filler = 0.0f);
    // Twelve floats: the first three columns, one column at a time.
    LittleEndianBytes& ColumnMatrix(const D3DXMATRIX& matrix);

    const std::string& Bytes() const { return m_bytes; }

private:
    LittleEndianBytes& Vector3(const D3DXVECTOR3& v);
    LittleEndianBytes& Quaternion(const D3DXQUATERNION& q);
    LittleEndianBytes& Fill(int count, float filler);

    std::string m_bytes;
};

// A vertex at (x, y, z) with every other field set to a value of its own, so
// that a reader that mixes up fields is caught.
CPRenderVertex FixtureVertex(float x, float y, float z);
