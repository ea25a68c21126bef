/*
 * Hands out one shared maker; MakeSky allocates and loads a sky that the caller must give back to
 * EndSky, which deletes it.
 */
#include "DynamicSky/PDynamicSkyMaker.h"

#include "DynamicSky/PDynamicSky.h"

const CPDynamicSkyMaker& CPDynamicSkyMaker::Instance()
{
    static const CPDynamicSkyMaker maker;
    return maker;
}

CPDynamicSky* CPDynamicSkyMaker::MakeSky(const char* fileName) const
{
    auto* sky = new CPDynamicSky();
    sky->Load(fileName);
    return sky;
}

void CPDynamicSkyMaker::UpdateSky(CPDynamicSky& sky, float frameTime) const
{
    sky.Update(frameTime);
}

void CPDynamicSkyMaker::EndSky(CPDynamicSky* sky) const
{
    delete sky;
}
