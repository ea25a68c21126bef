/*
 * Turns a primitive count into the number of vertices or indices a draw reads.
 */
#include "platform/d3d9/D3DDrawRecord.h"

UINT D3DVerticesForPrimitives(D3DPRIMITIVETYPE type, UINT primitiveCount)
{
    // Without this exit, no primitives would count as 1 vertex for a line strip and 2 for a
    // triangle strip or fan.
    if (primitiveCount == 0)
    {
        return 0;
    }
    switch (type)
    {
    case D3DPT_POINTLIST:
        return primitiveCount;
    case D3DPT_LINELIST:
        return primitiveCount * 2;
    case D3DPT_LINESTRIP:
        return primitiveCount + 1;
    case D3DPT_TRIANGLELIST:
        return primitiveCount * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return primitiveCount + 2;
    }
    return 0;
}
