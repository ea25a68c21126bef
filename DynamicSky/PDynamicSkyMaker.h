/*
 * Declares a shared maker of skies that callers reach through Instance, as the constructor is
 * private, and use through CPSkyMaker's interface.
 */
#pragma once
// The renderer's maker of dynamic skies (CPRender::SetSkyMaker).

#include "Render/PSkyMaker.h"

class CPDynamicSkyMaker final : public CPSkyMaker
{
public:
    static const CPDynamicSkyMaker& Instance();

    CPDynamicSky* MakeSky(const char* fileName) const override;
    void UpdateSky(CPDynamicSky& sky, float frameTime) const override;
    void EndSky(CPDynamicSky* sky) const override;

private:
    CPDynamicSkyMaker() = default;
};
