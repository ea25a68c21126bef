#pragma once
// The name part that tells one static mesh's geometry from another's: the
// object's name, "#" and a 64-bit hash (16 hexadecimal digits) of the vertex
// and index data, every field included. Two placements of the same mesh get
// the same key; two different meshes that share an object name (in one file
// or in files of the same name) get different keys. Geometry without
// vertices or without indices gets an empty key: there is nothing to share.

#include "core/PRenderVertex.h"

#include <string>
#include <vector>

std::string StaticGeometryKey(const std::string& objectName,
                              const std::vector<CPRenderVertex>& vertices,
                              const std::vector<CPRenderIndex>& indices);
