/*
 * Turns the raw vertex bytes of a draw record into a flat list of floats. The vertex format is
 * first translated into runs of floats at byte offsets within one vertex, and those runs are then
 * copied out of each stride in turn. The finiteness check walks that list, so a record that yields
 * no values counts as finite.
 */
#include "tests/support/DrawnVertexValues.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace
{

// Byte offsets of the float runs of one vertex: {offset, count}.
struct FloatRun
{
    std::size_t offset;
    std::size_t count;
};

// The blend formats hold the position and then their weights: XYZB2 gives 3 + 2 = 5 floats.
std::size_t PositionFloats(DWORD fvf)
{
    switch (fvf & D3DFVF_POSITION_MASK)
    {
    case D3DFVF_XYZ:
        return 3;
    case D3DFVF_XYZRHW:
    case D3DFVF_XYZW:
    case D3DFVF_XYZB1:
        return 4;
    case D3DFVF_XYZB2:
        return 5;
    case D3DFVF_XYZB3:
        return 6;
    case D3DFVF_XYZB4:
        return 7;
    case D3DFVF_XYZB5:
        return 8;
    default:
        return 0;
    }
}

// Texture coordinates are taken as two floats a set.
std::vector<FloatRun> FloatRuns(DWORD fvf)
{
    std::vector<FloatRun> runs;
    std::size_t offset = 0;
    const auto add = [&runs, &offset](std::size_t count)
    {
        runs.push_back({offset, count});
        offset += count * sizeof(float);
    };
    // The order of these steps is the order of the fields in memory, as offset runs on from one to
    // the next. XYZ with a normal, a diffuse colour and one texture set gives {0, 3}, {12, 3} and
    // {28, 2}.
    add(PositionFloats(fvf));
    if ((fvf & D3DFVF_NORMAL) != 0)
        add(3);
    if ((fvf & D3DFVF_PSIZE) != 0)
        add(1);
    // Colours add no run but still take up four bytes each, which the texture coordinates after
    // them must skip.
    offset += (fvf & D3DFVF_DIFFUSE) != 0 ? sizeof(DWORD) : 0;
    offset += (fvf & D3DFVF_SPECULAR) != 0 ? sizeof(DWORD) : 0;
    add(2 * ((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT));
    return runs;
}

} // namespace

std::vector<float> DrawnVertexValues(const D3DDrawRecord& record)
{
    std::vector<float> values;
    const std::size_t stride = record.vertexStride;
    if (record.state.fvf == 0 || stride == 0 || record.vertices.size() % stride != 0)
        return values;
    const std::vector<FloatRun> runs = FloatRuns(record.state.fvf);
    for (std::size_t vertex = 0; vertex < record.vertices.size(); vertex += stride)
    {
        for (const FloatRun& run : runs)
        {
            for (std::size_t k = 0; k < run.count; ++k)
            {
                const std::size_t at = vertex + run.offset + k * sizeof(float);
                // Stops a run at the end of its vertex when the format describes more bytes than
                // the stride holds.
                if (at + sizeof(float) > vertex + stride)
                    break;
                float value = 0.0f;
                std::memcpy(&value, record.vertices.data() + at, sizeof(float));
                values.push_back(value);
            }
        }
    }
    return values;
}

bool AllDrawnValuesFinite(const D3DDrawRecord& record)
{
    for (const float value : DrawnVertexValues(record))
    {
        if (!std::isfinite(value))
            return false;
    }
    return true;
}
