#pragma once
// The sky's light target: the current level (g_CurrentLevel), while there is
// one.

#include "DynamicSky/PSkyLightTarget.h"

class CPLevelSkyLight final : public CPSkyLightTarget
{
public:
    static const CPLevelSkyLight& Instance();

    bool GetLevelLight(D3DLIGHT9& light) const override;
    void SetLevelLight(const D3DLIGHT9& light) const override;

private:
    CPLevelSkyLight() = default;
};
