/*
 * Passes the sky's light to and from the current level; without one, reading fails and writing
 * does nothing.
 */
#include "level/PLevelSkyLight.h"

#include "core/Globals.h"
#include "level/PLevel.h"

const CPLevelSkyLight& CPLevelSkyLight::Instance()
{
    static const CPLevelSkyLight target;
    return target;
}

bool CPLevelSkyLight::GetLevelLight(D3DLIGHT9& light) const
{
    if (g_CurrentLevel == nullptr)
        return false;
    light = g_CurrentLevel->GetLight();
    return true;
}

void CPLevelSkyLight::SetLevelLight(const D3DLIGHT9& light) const
{
    if (g_CurrentLevel == nullptr)
        return;
    // Stored first, so the submit that follows sends the new light.
    g_CurrentLevel->SetLight(light);
    g_CurrentLevel->SubmitLight();
}
