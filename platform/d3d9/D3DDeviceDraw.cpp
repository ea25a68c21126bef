// D3DDevice: the draw calls, their checks and their records for an installed
// recorder.

#include "platform/d3d9/D3DDevice.h"

#include "platform/d3d9/D3DAllocationGuard.h"
#include "platform/d3d9/D3DBinding.h"
#include "platform/d3d9/D3DFormatLayout.h"
#include "platform/d3d9/D3DIndexBuffer.h"
#include "platform/d3d9/D3DVertexBuffer.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>

namespace
{

// Relies on the primitive types being numbered without gaps from 1 (point list) to 6 (triangle
// fan), so 0 and 7 are refused.
bool IsPrimitiveType(D3DPRIMITIVETYPE type)
{
    return type >= D3DPT_POINTLIST && type <= D3DPT_TRIANGLEFAN;
}

// Every format but INDEX32 counts as two bytes, so the result means something only for a real
// index format.
UINT IndexSize(D3DFORMAT format)
{
    return format == D3DFMT_INDEX32 ? 4 : 2;
}

// The little-endian index of `size` bytes at `bytes`.
std::uint32_t ReadIndex(const BYTE* bytes, UINT size)
{
    std::uint32_t index = 0;
    // Goes from the last byte to the first, as the highest byte comes last: 34 12 (hex) gives 12,
    // then 1234. The test runs before the decrement, so the unsigned counter reaches 0 without
    // wrapping.
    for (UINT byte = size; byte-- > 0;)
    {
        index = (index << 8) | bytes[byte];
    }
    return index;
}

// The lowest and highest index of a run of native little-endian indices, in
// one pass the compiler can vectorise.
template <class Index>
bool TypedIndicesInRange(std::span<const BYTE> indices, UINT minIndex, std::uint64_t end)
{
    const std::size_t count = indices.size() / sizeof(Index);
    // An empty run is in range. Without this the start values would decide: highest would be 0,
    // and 0 < end fails for a draw that names no vertices.
    if (count == 0)
        return true;
    // Both start at the opposite extreme, so the first index replaces them.
    Index lowest = std::numeric_limits<Index>::max();
    Index highest = 0;
    for (std::size_t i = 0; i < count; ++i)
    {
        Index index;
        // Copied rather than read through a cast pointer, because index data passed in by the
        // caller need not be aligned for Index.
        std::memcpy(&index, indices.data() + i * sizeof(Index), sizeof(Index));
        lowest = std::min(lowest, index);
        highest = std::max(highest, index);
    }
    // For minIndex 4 and three vertices end is 7: indices 4, 6, 5 give 4 and 6 and pass, while a
    // single 7 fails the run.
    return lowest >= minIndex && highest < end;
}

// Whether every index lies in [minIndex, minIndex + numVertices), the
// vertices the draw said it uses.
bool IndicesInRange(std::span<const BYTE> indices, D3DFORMAT format, UINT minIndex,
                    UINT numVertices)
{
    const UINT size = IndexSize(format);
    // Added in 64 bits, as minIndex 0xFFFFFFFF plus 2 would wrap to 1 in 32 bits and refuse every
    // index.
    const std::uint64_t end = std::uint64_t{minIndex} + numVertices;
    // On a little-endian machine the stored bytes are already native, and since the size is 2 or 4
    // one of these branches returns. The loop below serves other machines, putting each index
    // together byte by byte.
    if constexpr (std::endian::native == std::endian::little)
    {
        if (size == sizeof(std::uint16_t))
            return TypedIndicesInRange<std::uint16_t>(indices, minIndex, end);
        if (size == sizeof(std::uint32_t))
            return TypedIndicesInRange<std::uint32_t>(indices, minIndex, end);
    }
    for (std::size_t at = 0; at + size <= indices.size(); at += size)
    {
        const std::uint32_t index = ReadIndex(indices.data() + at, size);
        if (index < minIndex || index >= end)
        {
            return false;
        }
    }
    return true;
}

// The offset and count are in bytes. The copy allocates and can throw, so call it inside
// D3DGuardAllocation.
std::vector<BYTE> CopyBytes(const void* data, std::size_t offset, std::size_t count)
{
    const auto* bytes = static_cast<const BYTE*>(data) + offset;
    return std::vector<BYTE>(bytes, bytes + count);
}

// Fills in what all four draw calls share; each caller adds the fields of its own call.
D3DDrawRecord NewRecord(D3DDrawCall call, D3DPRIMITIVETYPE primitiveType, UINT primitiveCount)
{
    D3DDrawRecord record;
    record.call = call;
    record.primitiveType = primitiveType;
    record.primitiveCount = primitiveCount;
    return record;
}

} // namespace

// Does not look at device loss, so a lost device still refuses wrong draws. A count of zero
// primitives passes.
HRESULT D3DDevice::CheckDrawable(D3DPRIMITIVETYPE primitiveType, UINT primitiveCount) const
{
    if (!m_inScene || !IsPrimitiveType(primitiveType) || primitiveCount > m_caps.MaxPrimitiveCount)
    {
        return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

// The bytes of `count` vertices of stream 0 from vertex `firstVertex`; refused
// when stream 0 has no buffer or stride, or they fall outside its buffer.
HRESULT D3DDevice::StreamVertices(std::int64_t firstVertex, UINT count,
                                  std::span<const BYTE>* vertices) const
{
    const D3DStreamBinding& stream = m_state.streams[0];
    const D3DVertexBuffer* buffer = D3DVertexBuffer::From(stream.buffer);
    // The position is signed and 64 bits wide so that a negative sum can be seen here: base index
    // -5 with lowest index 3 gives -2 and is refused.
    if (firstVertex < 0 || firstVertex > std::numeric_limits<UINT>::max() || buffer == nullptr ||
        stream.stride == 0)
    {
        return D3DERR_INVALIDCALL;
    }
    // With offset 32, stride 16 and first vertex 10 the range begins at byte 192; six vertices
    // take 96 bytes, so the buffer must hold at least 288. The last vertex needs its full stride
    // too.
    const std::uint64_t begin =
        stream.offset + static_cast<std::uint64_t>(firstVertex) * stream.stride;
    const std::uint64_t bytes = static_cast<std::uint64_t>(count) * stream.stride;
    if (begin + bytes > buffer->Memory().Length())
    {
        return D3DERR_INVALIDCALL;
    }
    *vertices = {buffer->Memory().Data() + begin, static_cast<std::size_t>(bytes)};
    // The span points into the buffer's own memory, so it must be copied before anyone can write
    // to the buffer again.
    return D3D_OK;
}

// The bytes of `count` indices of the bound index buffer from `startIndex`;
// refused when no index buffer is bound or they fall outside it.
HRESULT D3DDevice::BufferIndices(UINT startIndex, UINT count, std::span<const BYTE>* indices) const
{
    const D3DIndexBuffer* buffer = D3DIndexBuffer::From(m_state.indices);
    if (buffer == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    // Widened before multiplying: start index 0x40000000 with four-byte indices would wrap to 0 in
    // 32 bits and seem to fit.
    const std::uint64_t begin = static_cast<std::uint64_t>(startIndex) * buffer->IndexSize();
    const std::uint64_t bytes = static_cast<std::uint64_t>(count) * buffer->IndexSize();
    // A range that ends exactly at the buffer's end passes: three 16-bit indices from index 6
    // cover bytes 12 to 17 and need a length of 18.
    if (begin + bytes > buffer->Memory().Length())
    {
        return D3DERR_INVALIDCALL;
    }
    *indices = {buffer->Memory().Data() + begin, static_cast<std::size_t>(bytes)};
    return D3D_OK;
}

// The draws from caller memory leave stream 0 unset, as Direct3D 9 does, so a later buffer draw is
// refused until SetStreamSource is called again.
void D3DDevice::UnbindStreamZero()
{
    // The reference has to be released before the slot is cleared, or it would leak; the
    // assignment then resets offset and stride as well.
    D3DRebind<IDirect3DVertexBuffer9>(m_state.streams[0].buffer, nullptr);
    m_state.streams[0] = {};
}

// Draws are recorded only for an installed recorder, and never while the
// device is lost.
bool D3DDevice::Recording() const
{
    return m_recorder != nullptr && m_cooperation == Cooperation::Operational;
}

// Call only when Recording() is true, as m_recorder is used without a check. The state is taken at
// this moment, so records of draws from caller memory show stream 0 already unbound.
void D3DDevice::Report(D3DDrawRecord& record) const
{
    record.state = m_state;
    m_recorder->OnDraw(record);
}

HRESULT D3DDevice::DrawPrimitive(D3DPRIMITIVETYPE primitiveType, UINT startVertex,
                                 UINT primitiveCount)
{
    std::span<const BYTE> vertices;
    HRESULT result = CheckDrawable(primitiveType, primitiveCount);
    if (SUCCEEDED(result))
    {
        // The primitive type sets how many vertices are read: two triangles need six as a list but
        // four as a strip.
        result = StreamVertices(startVertex,
                                D3DVerticesForPrimitives(primitiveType, primitiveCount), &vertices);
    }
    // Reached only after all checks, so a wrong draw fails with or without a recorder, and a good
    // one that is not recorded succeeds without copying anything.
    if (SUCCEEDED(result) && Recording())
    {
        result = D3DGuardAllocation(
            [&]
            {
                D3DDrawRecord record =
                    NewRecord(D3DDrawCall::Primitive, primitiveType, primitiveCount);
                record.startVertex = startVertex;
                record.vertexStride = m_state.streams[0].stride;
                record.vertices.assign(vertices.begin(), vertices.end());
                Report(record);
            });
    }
    return result;
}

HRESULT D3DDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE primitiveType, INT baseVertexIndex,
                                        UINT minVertexIndex, UINT numVertices, UINT startIndex,
                                        UINT primitiveCount)
{
    std::span<const BYTE> vertices;
    std::span<const BYTE> indices;
    HRESULT result = CheckDrawable(primitiveType, primitiveCount);
    if (SUCCEEDED(result))
    {
        // Widened before adding, so a negative base is handled properly. Base 100, lowest index 4
        // and eight vertices ask for vertices 104 to 111 of the buffer.
        result = StreamVertices(static_cast<std::int64_t>(baseVertexIndex) + minVertexIndex,
                                numVertices, &vertices);
    }
    if (SUCCEEDED(result))
    {
        result = BufferIndices(startIndex, D3DVerticesForPrimitives(primitiveType, primitiveCount),
                               &indices);
    }
    // Read only on success, when BufferIndices has shown that an index buffer is bound.
    const D3DFORMAT indexFormat =
        SUCCEEDED(result) ? D3DIndexBuffer::From(m_state.indices)->Format() : D3DFMT_UNKNOWN;
    // Compares the indices as stored, before baseVertexIndex is added, because minVertexIndex is
    // counted the same way.
    if (SUCCEEDED(result) && !IndicesInRange(indices, indexFormat, minVertexIndex, numVertices))
    {
        result = D3DERR_INVALIDCALL;
    }
    if (SUCCEEDED(result) && Recording())
    {
        result = D3DGuardAllocation(
            [&]
            {
                D3DDrawRecord record =
                    NewRecord(D3DDrawCall::IndexedPrimitive, primitiveType, primitiveCount);
                record.baseVertexIndex = baseVertexIndex;
                record.minVertexIndex = minVertexIndex;
                record.numVertices = numVertices;
                record.startIndex = startIndex;
                record.vertexStride = m_state.streams[0].stride;
                record.indexFormat = indexFormat;
                // Holds only the vertices the draw named, so index i is found at (i -
                // minVertexIndex) * vertexStride, without the base.
                record.vertices.assign(vertices.begin(), vertices.end());
                record.indices.assign(indices.begin(), indices.end());
                Report(record);
            });
    }
    return result;
}

HRESULT D3DDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE primitiveType, UINT primitiveCount,
                                   const void* vertexStreamZeroData, UINT vertexStreamZeroStride)
{
    HRESULT result = CheckDrawable(primitiveType, primitiveCount);
    if (vertexStreamZeroData == nullptr || vertexStreamZeroStride == 0)
    {
        result = D3DERR_INVALIDCALL;
    }
    // A refused draw leaves before the unbinding below, so stream 0 keeps its buffer.
    if (FAILED(result))
    {
        return result;
    }
    // Done even when nothing is recorded, so the bindings after a draw do not depend on a recorder
    // or on device loss.
    UnbindStreamZero();
    if (!Recording())
    {
        return D3D_OK;
    }
    return D3DGuardAllocation(
        [&]
        {
            D3DDrawRecord record =
                NewRecord(D3DDrawCall::PrimitiveUP, primitiveType, primitiveCount);
            record.vertexStride = vertexStreamZeroStride;
            const std::size_t vertexCount = D3DVerticesForPrimitives(primitiveType, primitiveCount);
            // Copied because the record must not depend on the caller's memory after the draw
            // returns.
            record.vertices =
                CopyBytes(vertexStreamZeroData, 0, vertexCount * vertexStreamZeroStride);
            Report(record);
        });
}

HRESULT D3DDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE primitiveType, UINT minVertexIndex,
                                          UINT numVertices, UINT primitiveCount,
                                          const void* indexData, D3DFORMAT indexDataFormat,
                                          const void* vertexStreamZeroData,
                                          UINT vertexStreamZeroStride)
{
    HRESULT result = CheckDrawable(primitiveType, primitiveCount);
    if (indexData == nullptr || !D3DIsIndexFormat(indexDataFormat) ||
        vertexStreamZeroData == nullptr || vertexStreamZeroStride == 0)
    {
        result = D3DERR_INVALIDCALL;
    }
    const std::size_t indexBytes =
        std::size_t{D3DVerticesForPrimitives(primitiveType, primitiveCount)} *
        IndexSize(indexDataFormat);
    // After a failed check the pointer may be null or the format wrong, so the span gets length 0
    // and nothing is read through it.
    const std::span<const BYTE> indices(static_cast<const BYTE*>(indexData),
                                        SUCCEEDED(result) ? indexBytes : 0);
    // Must run before the unbinding, so that an index out of range leaves both stream 0 and the
    // index buffer bound.
    if (SUCCEEDED(result) && !IndicesInRange(indices, indexDataFormat, minVertexIndex, numVertices))
    {
        result = D3DERR_INVALIDCALL;
    }
    if (FAILED(result))
    {
        return result;
    }
    UnbindStreamZero();
    // The indexed form also drops the bound index buffer, so a later DrawIndexedPrimitive needs
    // SetIndices again.
    D3DRebind<IDirect3DIndexBuffer9>(m_state.indices, nullptr);
    if (!Recording())
    {
        return D3D_OK;
    }
    return D3DGuardAllocation(
        [&]
        {
            D3DDrawRecord record =
                NewRecord(D3DDrawCall::IndexedPrimitiveUP, primitiveType, primitiveCount);
            record.minVertexIndex = minVertexIndex;
            record.numVertices = numVertices;
            record.vertexStride = vertexStreamZeroStride;
            record.indexFormat = indexDataFormat;
            record.indices.assign(indices.begin(), indices.end());
            // Skips the vertices below minVertexIndex: with lowest index 4, stride 16 and eight
            // vertices it copies 128 bytes from byte 64. The record is thus laid out like that of
            // DrawIndexedPrimitive, with its first vertex belonging to minVertexIndex.
            record.vertices =
                CopyBytes(vertexStreamZeroData,
                          static_cast<std::size_t>(minVertexIndex) * vertexStreamZeroStride,
                          static_cast<std::size_t>(numVertices) * vertexStreamZeroStride);
            Report(record);
        });
}
