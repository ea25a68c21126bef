#pragma once
// The field reader under the mesh-file readers: little-endian integers,
// floats, 260-byte names, vertices, indices and the fixed records, read from
// the loaded bytes of a data file, starting at its read position. The reader
// keeps its own position and leaves the file's alone, so a whole record can
// be checked before anything is made from it; SkipTo then moves the file on.
// Every read first checks that the bytes it needs are there; the first read
// that would pass the end, a negative count, a count the rest of the file
// cannot hold, an index outside its vertices or a number that is not finite
// or lies beyond kMaxMagnitude either way (no mesh comes near it, and larger
// ones make drawn vertices infinite) marks the reader failed, and every later
// read gives zeros.

#include "Render/MeshFileRecords.h"
#include "core/PRenderVertex.h"
#include "platform/d3d9/D3DTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class CPDataFile;

class CPMeshRecordReader
{
public:
    static constexpr int kNameBytes = 260;
    static constexpr int kVertexBytes = 48;
    static constexpr int kIndexBytes = 2;
    static constexpr int kPlacementBytes = 28;
    static constexpr int kBodyBytes = 52;
    static constexpr int kGeometryBytes = 52;
    static constexpr int kPartBoxBytes = 96;
    // A part-animation key: the step time and twelve matrix values.
    static constexpr int kKeyBytes = 52;
    static constexpr float kMaxMagnitude = 1.0e6f;

    // What a number that is not finite or lies beyond kMaxMagnitude does: it
    // marks the reader failed (the rule unless set), or it reads as 0 and the
    // reading goes on.
    enum class BadNumber
    {
        Fail,
        ReadAsZero,
    };

    explicit CPMeshRecordReader(const CPDataFile& file);
    CPMeshRecordReader(const char* data, int length, int position);

    // Moves the file's read position forward to `position` (to its end when
    // `position` lies beyond it); a position behind it changes nothing.
    static void SkipTo(CPDataFile& file, int position);

    void SetBadNumberRule(BadNumber rule) { m_badNumber = rule; }
    bool Failed() const { return m_failed; }
    void Fail() { m_failed = true; }
    int Position() const { return m_position; }
    int Remaining() const { return m_length - m_position; }

    std::int32_t ReadInt();
    float ReadFloat();
    // A count of items of at least `itemBytes` each that the rest of the file
    // can hold; 0 and failed otherwise.
    int ReadCount(int itemBytes);
    void Skip(int count);

    // A name field: the bytes up to the first zero (all 260 when there is
    // none), lower-cased.
    std::string ReadName();
    // A 32-bit length and that many bytes, cut at the first zero, lower-cased.
    std::string ReadLengthPrefixedName();
    // One vertex as stored (kVertexBytes): position, normal, diffuse and
    // specular colours, two texture-coordinate pairs.
    CPRenderVertex ReadVertex();
    // Vertices with `colour` as their diffuse colour.
    std::vector<CPRenderVertex> ReadVertices(int count, D3DCOLOR colour);
    // Indices, each below `vertexCount`.
    std::vector<CPRenderIndex> ReadIndices(int count, int vertexCount);
    // Indices checked against `vertexCount` and passed over.
    void CheckIndices(int count, int vertexCount);

    CPMeshPlacement ReadPlacement();
    CPMeshBody ReadBody();
    CPMeshGeometry ReadGeometry();
    CPMeshPartBox ReadPartBox();
    // Twelve floats filling the first three columns one column at a time; the
    // fourth column is (0, 0, 0, 1).
    D3DXMATRIX ReadColumnMatrix();

private:
    bool Has(int count);
    bool HasItems(int count, int itemBytes);
    const char* Take(int count);
    CPRenderIndex ReadIndex();
    float FloatAt(const char* bytes);
    D3DXVECTOR3 Vector3At(const char* bytes);
    CPRenderVertex VertexAt(const char* bytes);
    D3DXVECTOR3 ReadVector3();
    D3DXVECTOR2 ReadVector2();
    D3DXQUATERNION ReadQuaternion();

    const char* m_data;
    int m_length;
    int m_position;
    bool m_failed = false;
    BadNumber m_badNumber = BadNumber::Fail;
};
