/*
 * Converts the sky's colours and light direction to the forms that the renderer, the device and
 * the level's light take, and hands them over. The setters keep no values of their own; the one
 * shared state is the light target, which SetSkyLight needs set beforehand.
 */
#include "DynamicSky/SkyOutputs.h"

#include "DynamicSky/PSkyLightTarget.h"
#include "Render/PRender.h"
#include "core/Globals.h"

#include <cmath>

namespace
{

constexpr float kFullByte = 255.0f;

DWORD ColourByte(float component)
{
    // The negated test also turns NaN into 0, so the cast below only sees values it can represent:
    // 127.9 gives 127.
    if (!(component > 0.0f))
        return 0;
    if (component >= kFullByte)
        return 255;
    return static_cast<DWORD>(component);
}

// Borrowed, not owned: the target must outlive its use here or be replaced by nullptr first.
const CPSkyLightTarget* s_lightTarget = nullptr;

} // namespace

D3DCOLOR PackSkyColour(float alpha, float red, float green, float blue)
{
    return ColourByte(alpha) << 24 | ColourByte(red) << 16 | ColourByte(green) << 8 |
           ColourByte(blue);
}

float QuantiseLightComponent(float fraction)
{
    // Full intensity gives 255 / 256, just under 1. A fraction of 0.5 becomes 128 after rounding
    // and returns 0.5.
    if (fraction >= 1.0f)
        return kFullByte / 256.0f;
    if (!(fraction > 0.0f))
        return 0.0f;
    return std::trunc(fraction * kFullByte + 0.5f) / 256.0f;
}

void SetSkyLightTarget(const CPSkyLightTarget* target)
{
    s_lightTarget = target;
}

void SetSkyAmbient(float red, float green, float blue)
{
    if (g_Render == nullptr)
        return;
    g_Render->SetAmbient(PackSkyColour(kFullByte, red, green, blue), red / kFullByte,
                         green / kFullByte, blue / kFullByte);
}

void SetSkyFogColour(float red, float green, float blue)
{
    if (g_Render == nullptr)
        return;
    const D3DCOLOR colour = PackSkyColour(kFullByte, red, green, blue);
    g_Render->SetFogColour(colour);
    if (IDirect3DDevice9* device = g_Render->GetDevice())
        device->SetRenderState(D3DRS_FOGCOLOR, colour);
}

void SetSkyLight(const D3DXVECTOR3& direction, const D3DXCOLOR& colour)
{
    D3DLIGHT9 light;
    // The level's light is fetched first and then modified, so fields not assigned below go back
    // with the values it supplied.
    if (s_lightTarget == nullptr || g_Render == nullptr || !s_lightTarget->GetLevelLight(light))
        return;
    // A zero vector has no direction to normalise.
    if (D3DXVec3LengthSq(&direction) > 0.0f)
    {
        D3DXVECTOR3 normalised;
        D3DXVec3Normalize(&normalised, &direction);
        light.Direction = D3DVECTOR{normalised.x, normalised.y, normalised.z};
    }
    light.Diffuse =
        D3DCOLORVALUE{QuantiseLightComponent(colour.r), QuantiseLightComponent(colour.g),
                      QuantiseLightComponent(colour.b), 0.0f};
    light.Specular = light.Diffuse;
    // The level must submit the changed light before the renderer applies its lights.
    s_lightTarget->SetLevelLight(light);
    g_Render->SetLights();
}

void ClearSkyDepth()
{
    if (g_SkyDevice == nullptr)
        return;
    // Only the depth flag is passed, so the sky's pixels stay and the colour argument has no
    // effect.
    g_SkyDevice->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
}
