#pragma once
// Index writes of the batch fill. Nodes are small, so the loops run in fixed
// blocks that the compiler turns into vector code, with a short tail.

#include "core/PRenderVertex.h"

#include <cstddef>

namespace IndexWritesDetail
{
constexpr std::size_t kBlock = 16;

// indices[k] = value(k) for every k below count.
template <class Value>
inline void WriteInBlocks(CPRenderIndex* indices, std::size_t count, Value value)
{
    std::size_t at = 0;
    for (; at + kBlock <= count; at += kBlock)
    {
        for (std::size_t lane = 0; lane < kBlock; ++lane)
            indices[at + lane] = value(at + lane);
    }
    for (; at < count; ++at)
        indices[at] = value(at);
}
} // namespace IndexWritesDetail

// Sets `count` indices to `value`.
inline void FillIndices(CPRenderIndex* indices, std::size_t count, CPRenderIndex value)
{
    IndexWritesDetail::WriteInBlocks(indices, count, [value](std::size_t) { return value; });
}

// Writes `count` indices of `source` offset by `baseIndex` (modulo 65,536, as
// 16-bit indices wrap); the ranges do not overlap.
inline void OffsetIndices(const CPRenderIndex* __restrict source, std::size_t count, int baseIndex,
                          CPRenderIndex* __restrict destination)
{
    const auto offset = static_cast<CPRenderIndex>(baseIndex);
    IndexWritesDetail::WriteInBlocks(destination, count,
                                     [source, offset](std::size_t k)
                                     { return static_cast<CPRenderIndex>(source[k] + offset); });
}

// Turns every index outside [first, first + count) into `first`, so a node
// that indexes past its own vertices draws a degenerate triangle instead of
// reaching another node's vertices or past the buffer. Needs count >= 1 and
// first + count <= 65,536.
inline void ClampIndices(CPRenderIndex* indices, std::size_t indexCount, int first, int count)
{
    const auto low = static_cast<CPRenderIndex>(first);
    const auto last = static_cast<CPRenderIndex>(count - 1);
    IndexWritesDetail::WriteInBlocks(indices, indexCount,
                                     [indices, low, last](std::size_t k)
                                     {
                                         const CPRenderIndex index = indices[k];
                                         return static_cast<CPRenderIndex>(index - low) <= last
                                                    ? index
                                                    : low;
                                     });
}
