#pragma once
// One frame of a vertex animation: a complete vertex and index set and the
// frame's position in its animation.

#include "core/PRenderVertex.h"

#include <vector>

struct CPAnimationFrame
{
    std::vector<CPRenderVertex> vertices;
    std::vector<CPRenderIndex> indices;
    int index = 0;
};
