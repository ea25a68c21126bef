#pragma once
// Reads the float values of the vertices a draw record holds (positions,
// weights, normals, point sizes and texture coordinates), laid out by the
// record's flexible vertex format; colours are left out. For tests and fuzz
// targets that check what reaches the device.

#include "platform/d3d9/D3DDrawRecord.h"

#include <vector>

// The float values of every vertex of the record, in order; empty when the
// record has no flexible vertex format or its vertices do not fill whole
// strides.
std::vector<float> DrawnVertexValues(const D3DDrawRecord& record);

// True when every float value of the record's vertices is finite.
bool AllDrawnValuesFinite(const D3DDrawRecord& record);
