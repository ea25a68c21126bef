/*
 * Passes sparks to the particle manager, looked up afresh on each call; without a manager, Emit
 * drops the spark.
 */
#include "Render/PParticleSparks.h"

#include "Render/PParticleManager.h"

const CPParticleSparks& CPParticleSparks::Instance()
{
    static const CPParticleSparks sparks;
    return sparks;
}

bool CPParticleSparks::CanEmit() const
{
    return GetParticleManager() != nullptr;
}

void CPParticleSparks::Emit(const CPSpawnDescriptor& spark) const
{
    if (CPParticleManager* particles = GetParticleManager())
        particles->Emit(spark);
}
