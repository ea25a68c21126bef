#pragma once
// The physics world's sparks, emitted into the game's particle manager
// (g_ParticleManager) while there is one.

#include "world/PSparkEmitter.h"

class CPParticleSparks final : public CPSparkEmitter
{
public:
    static const CPParticleSparks& Instance();

    bool CanEmit() const override;
    void Emit(const CPSpawnDescriptor& spark) const override;

private:
    CPParticleSparks() = default;
};
