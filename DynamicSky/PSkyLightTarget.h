#pragma once
// What the sky's light output needs of the level layer: the current level's
// light, and giving it a new one that the level submits. The sky layer
// declares it and the level layer implements and registers it
// (SetSkyLightTarget), so the sky never reaches up into the level's classes.
// Without a registered target, the sky sets no level light.

#include "platform/d3d9/D3D9.h"

class CPSkyLightTarget
{
public:
    // False, leaving `light` alone, while there is no current level.
    virtual bool GetLevelLight(D3DLIGHT9& light) const = 0;
    // The current level's light becomes `light` and the level submits it.
    virtual void SetLevelLight(const D3DLIGHT9& light) const = 0;

protected:
    CPSkyLightTarget() = default;
    CPSkyLightTarget(const CPSkyLightTarget&) = default;
    CPSkyLightTarget& operator=(const CPSkyLightTarget&) = default;
    ~CPSkyLightTarget() = default;
};
