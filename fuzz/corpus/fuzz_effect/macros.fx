#define SQR(x) ((x) * (x))
#define DECLARE(type, name, size) type name[size]
#define COUNT SQR(3)
#pragma pack_matrix(row_major)
#include "common.fxh"
DECLARE(float4, palette, COUNT);
DECLARE(matrix, skin, 2 + 1);
#undef COUNT
#ifdef COUNT
#error COUNT is gone
#endif
half3 tint = half3(1, 0.5, 0.25);
uint flags = 0x7FFFFFFF;
static const float kHalf = 0.5;
technique9 Macro { pass P0 { CullMode = None; } }
