#pragma once
// What the sky gives the renderer and the level each frame: the ambient and
// fog colours, the level's directional light, and the depth clear that lets
// the scene draw over the sky.

#include "platform/d3d9/D3D9.h"
#include "platform/d3dx/D3DX9Math.h"

class CPSkyLightTarget;

// The level layer's light target, shared by every sky; none (the default)
// makes SetSkyLight do nothing.
void SetSkyLightTarget(const CPSkyLightTarget* target);

// Components 0..255 (truncated), alpha 255, to CPRender::SetAmbient with
// fractions component / 255. Nothing without a renderer.
void SetSkyAmbient(float red, float green, float blue);
// The packed colour (alpha 255) becomes the renderer's fog colour and its
// device's D3DRS_FOGCOLOR. Nothing without a renderer.
void SetSkyFogColour(float red, float green, float blue);
// The current level's light points along `direction` (normalised; kept when
// it has no length) with diffuse and specular `colour` quantised to bytes and
// divided by 256 (alphas 0); the level submits it and the renderer applies its
// lights. Nothing without a level or a renderer.
void SetSkyLight(const D3DXVECTOR3& direction, const D3DXCOLOR& colour);
// Clears g_SkyDevice's depth buffer to 1.0; nothing without the device.
void ClearSkyDepth();

// A colour of components 0..255 as D3DCOLOR (each truncated) with `alpha`.
D3DCOLOR PackSkyColour(float alpha, float red, float green, float blue);
// A fraction quantised to a byte (1 or more: 255, 0 or less: 0, else rounded)
// and divided by 256.
float QuantiseLightComponent(float fraction);
