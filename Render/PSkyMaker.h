#pragma once
// What the renderer needs of the sky layer: making the sky of a description
// file, its frame and its end. The render layer declares it and the sky layer
// implements it; the level (and a host that loads skies itself) registers it
// (CPRender::SetSkyMaker), so the renderer never reaches up into the sky's
// classes. Without a registered maker, CPRender::LoadSky ends the old sky and
// makes none.

class CPDynamicSky;

class CPSkyMaker
{
public:
    // A new sky loaded from the description file; the renderer holds it until
    // it hands it to EndSky.
    virtual CPDynamicSky* MakeSky(const char* fileName) const = 0;
    virtual void UpdateSky(CPDynamicSky& sky, float frameTime) const = 0;
    virtual void EndSky(CPDynamicSky* sky) const = 0;

protected:
    CPSkyMaker() = default;
    CPSkyMaker(const CPSkyMaker&) = default;
    CPSkyMaker& operator=(const CPSkyMaker&) = default;
    ~CPSkyMaker() = default;
};
