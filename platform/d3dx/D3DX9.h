#pragma once
// The D3DX library: math, core helpers, textures and effects.

#include "platform/d3dx/D3DX9Core.h"
#include "platform/d3dx/D3DX9Effect.h"
#include "platform/d3dx/D3DX9Math.h"
#include "platform/d3dx/D3DX9Tex.h"
