#pragma once
// Reading the sky's per-layer and per-band tables, which a description may
// give shorter than the sky uses.

#include <cstddef>
#include <vector>

// The value at `index`, or a value-initialised T (0) when `values` is shorter.
template <typename T> T At(const std::vector<T>& values, std::size_t index)
{
    return index < values.size() ? values[index] : T{};
}
