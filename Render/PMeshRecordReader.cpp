/*
 * Decodes little-endian mesh data from a borrowed byte buffer with bounds checks. Reads go through
 * Take, which hands out the next bytes and advances, or returns null once m_failed is set. Nothing
 * here clears that flag, so a caller may read a whole record and ask once whether it failed.
 * Counted arrays are checked by HasItems before memory is set aside, and fixed records by Has
 * before their first field.
 */
#include "Render/PMeshRecordReader.h"

#include "core/LittleEndian.h"
#include "core/PDataFile.h"
#include "core/StringHelpers.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{

std::string LowerCaseUpToZero(const char* bytes, int count)
{
    // Without a zero byte, find returns the end and the name takes all `count` bytes.
    std::string name(bytes, std::find(bytes, bytes + count, '\0'));
    ToLower(name);
    return name;
}

CPRenderIndex IndexAt(const char* bytes)
{
    // The unsigned casts stop a byte of 0x80 or more from sign-extending over the other one. Bytes
    // 0x34 0x12 give 0x1234.
    return static_cast<CPRenderIndex>(static_cast<unsigned char>(bytes[0]) |
                                      (static_cast<unsigned char>(bytes[1]) << 8));
}

} // namespace

CPMeshRecordReader::CPMeshRecordReader(const CPDataFile& file)
    : CPMeshRecordReader(file.GetData(), file.GetLength(), file.GetPosition())
{
}

// The position is clamped against m_length, so m_length must be declared before m_position. The
// data is not copied and has to outlive the reader.
CPMeshRecordReader::CPMeshRecordReader(const char* data, int length, int position)
    : m_data(data), m_length(std::max(0, length)), m_position(std::clamp(position, 0, m_length))
{
}

// Moves the file forward by reading into a scratch buffer: 10,000 bytes go as 4096, 4096 and 1808.
// A position at or behind the current one does nothing, and one past the end stops at the end.
void CPMeshRecordReader::SkipTo(CPDataFile& file, int position)
{
    std::array<char, 4096> scratch;
    int left = std::min(position, file.GetLength()) - file.GetPosition();
    while (left > 0)
    {
        const int step = std::min(left, static_cast<int>(scratch.size()));
        file.Read(scratch.data(), step);
        left -= step;
    }
}

// Divides instead of multiplying, so a huge count cannot overflow: with 100 bytes left and 48-byte
// items, 2 pass and 3 fail. `itemBytes` must not be 0.
bool CPMeshRecordReader::HasItems(int count, int itemBytes)
{
    if (!m_failed && (count < 0 || count > Remaining() / itemBytes))
        m_failed = true;
    return !m_failed;
}

bool CPMeshRecordReader::Has(int count)
{
    if (!m_failed && (count < 0 || count > Remaining()))
        m_failed = true;
    return !m_failed;
}

// The next `count` bytes, or null (and failed) when they are not there.
const char* CPMeshRecordReader::Take(int count)
{
    if (!Has(count))
        return nullptr;
    const char* bytes = m_data + m_position;
    m_position += count;
    return bytes;
}

std::int32_t CPMeshRecordReader::ReadInt()
{
    const char* bytes = Take(4);
    return bytes != nullptr ? DecodeInt32(bytes) : 0;
}

float CPMeshRecordReader::ReadFloat()
{
    const char* bytes = Take(4);
    return bytes != nullptr ? FloatAt(bytes) : 0.0f;
}

float CPMeshRecordReader::FloatAt(const char* bytes)
{
    const float value = DecodeFloat(bytes);
    // Written so that NaN fails the comparison as well as infinities and oversized values. Such a
    // number becomes 0, and m_badNumber decides whether it also fails the reader.
    if (std::fabs(value) <= kMaxMagnitude)
        return value;
    if (m_badNumber == BadNumber::Fail)
        Fail();
    return 0.0f;
}

D3DXVECTOR3 CPMeshRecordReader::Vector3At(const char* bytes)
{
    return D3DXVECTOR3(FloatAt(bytes), FloatAt(bytes + 4), FloatAt(bytes + 8));
}

int CPMeshRecordReader::ReadCount(int itemBytes)
{
    const std::int32_t count = ReadInt();
    // A refused count comes back as 0, so the caller's loop does not run on it.
    return HasItems(count, itemBytes) ? count : 0;
}

void CPMeshRecordReader::Skip(int count)
{
    Take(count);
}

std::string CPMeshRecordReader::ReadName()
{
    const char* bytes = Take(kNameBytes);
    return bytes != nullptr ? LowerCaseUpToZero(bytes, kNameBytes) : std::string();
}

std::string CPMeshRecordReader::ReadLengthPrefixedName()
{
    // Items of one byte limit the length to the bytes left.
    const int length = ReadCount(1);
    const char* bytes = Take(length);
    return bytes != nullptr ? LowerCaseUpToZero(bytes, length) : std::string();
}

D3DXVECTOR3 CPMeshRecordReader::ReadVector3()
{
    D3DXVECTOR3 v;
    // Each read moves the position, so the fields stay separate statements; constructor arguments
    // could be evaluated in any order.
    v.x = ReadFloat();
    v.y = ReadFloat();
    v.z = ReadFloat();
    return v;
}

D3DXVECTOR2 CPMeshRecordReader::ReadVector2()
{
    D3DXVECTOR2 v;
    v.x = ReadFloat();
    v.y = ReadFloat();
    return v;
}

D3DXQUATERNION CPMeshRecordReader::ReadQuaternion()
{
    D3DXQUATERNION q;
    q.x = ReadFloat();
    q.y = ReadFloat();
    q.z = ReadFloat();
    q.w = ReadFloat();
    return q;
}

// Checks nothing itself: the caller must have 48 bytes ready, with the position at 0, normal at
// 12, colours at 24 and 28 and texture pairs at 32 and 40.
CPRenderVertex CPMeshRecordReader::VertexAt(const char* bytes)
{
    CPRenderVertex vertex;
    vertex.position = Vector3At(bytes);
    vertex.normal = Vector3At(bytes + 12);
    vertex.diffuse = static_cast<D3DCOLOR>(DecodeInt32(bytes + 24));
    vertex.specular = static_cast<D3DCOLOR>(DecodeInt32(bytes + 28));
    vertex.texture0 = D3DXVECTOR2(FloatAt(bytes + 32), FloatAt(bytes + 36));
    vertex.texture1 = D3DXVECTOR2(FloatAt(bytes + 40), FloatAt(bytes + 44));
    return vertex;
}

CPRenderVertex CPMeshRecordReader::ReadVertex()
{
    const char* bytes = Take(kVertexBytes);
    return bytes != nullptr ? VertexAt(bytes) : CPRenderVertex{};
}

std::vector<CPRenderVertex> CPMeshRecordReader::ReadVertices(int count, D3DCOLOR colour)
{
    // Comes before the product and the allocation, so both work on a count the data can hold and
    // Take cannot return null.
    if (!HasItems(count, kVertexBytes))
        return {};
    const char* bytes = Take(count * kVertexBytes);
    std::vector<CPRenderVertex> vertices(static_cast<std::size_t>(count));
    for (CPRenderVertex& vertex : vertices)
    {
        vertex = VertexAt(bytes);
        // The stored diffuse colour gives way to `colour`.
        vertex.diffuse = colour;
        bytes += kVertexBytes;
    }
    return vertices;
}

CPRenderIndex CPMeshRecordReader::ReadIndex()
{
    const char* bytes = Take(kIndexBytes);
    return bytes != nullptr ? IndexAt(bytes) : CPRenderIndex{0};
}

std::vector<CPRenderIndex> CPMeshRecordReader::ReadIndices(int count, int vertexCount)
{
    if (!HasItems(count, kIndexBytes))
        return {};
    const char* bytes = Take(count * kIndexBytes);
    std::vector<CPRenderIndex> indices(static_cast<std::size_t>(count));
    for (CPRenderIndex& index : indices)
    {
        index = IndexAt(bytes);
        // With 24 vertices, indices 0 to 23 pass; with none, every index fails. One bad index
        // discards the whole list below.
        if (index >= vertexCount)
            m_failed = true;
        bytes += kIndexBytes;
    }
    if (m_failed)
        return {};
    return indices;
}

void CPMeshRecordReader::CheckIndices(int count, int vertexCount)
{
    // Run for its effects only: it moves past the indices and fails the reader on a bad one.
    ReadIndices(count, vertexCount);
}

CPMeshPlacement CPMeshRecordReader::ReadPlacement()
{
    CPMeshPlacement placement;
    // Tested for the whole record up front, so a short one gives the defaults and not a
    // half-filled placement.
    if (!Has(kPlacementBytes))
        return placement;
    placement.position = ReadVector3();
    placement.rotation = ReadQuaternion();
    return placement;
}

CPMeshBody CPMeshRecordReader::ReadBody()
{
    CPMeshBody body;
    if (!Has(kBodyBytes))
        return body;
    // The body takes 4 skipped bytes, 12 of sizes, 32 skipped and 4 of mass, 52 in all.
    Skip(4);
    body.size1 = ReadFloat();
    body.size2 = ReadFloat();
    body.size3 = ReadFloat();
    Skip(32);
    body.mass = ReadFloat();
    return body;
}

CPMeshGeometry CPMeshRecordReader::ReadGeometry()
{
    CPMeshGeometry geometry;
    if (!Has(kGeometryBytes))
        return geometry;
    geometry.kind = ReadInt();
    geometry.size1 = ReadFloat();
    geometry.size2 = ReadFloat();
    geometry.size3 = ReadFloat();
    geometry.position = ReadVector3();
    geometry.rotation = ReadQuaternion();
    geometry.radius = ReadFloat();
    geometry.mass = ReadFloat();
    return geometry;
}

CPMeshPartBox CPMeshRecordReader::ReadPartBox()
{
    CPMeshPartBox box;
    if (!Has(kPartBoxBytes))
        return box;
    box.centre = ReadVector3();
    Skip(4);
    box.halfExtents = ReadVector3();
    // The two vectors and the gap between them took 28 bytes; skipping the rest puts the position
    // at the next box.
    Skip(kPartBoxBytes - 28);
    return box;
}

D3DXMATRIX CPMeshRecordReader::ReadColumnMatrix()
{
    D3DXMATRIX matrix;
    // The file stores twelve floats column by column, so the fourth of each group lands in the
    // translation row: floats 4, 8 and 12 become _41, _42 and _43.
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 4; ++row)
            matrix(row, column) = ReadFloat();
    matrix(3, 3) = 1.0f;
    return matrix;
}
