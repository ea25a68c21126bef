/*
 * Turns a flame number into a clone of the manager's prototype with that number, or an empty
 * reference without a manager.
 */
#include "Render/PParticleFlames.h"

#include "Render/PParticleManager.h"
#include "Render/PParticleSystem.h"

const CPParticleFlames& CPParticleFlames::Instance()
{
    static const CPParticleFlames flames;
    return flames;
}

CPRefPtr CPParticleFlames::MakeFlame(int type) const
{
    const CPParticleManager* particles = GetParticleManager();
    if (particles == nullptr)
        return {};
    return particles->ClonePrototype(type);
}
