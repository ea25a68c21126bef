#pragma once
// The game objects' flames, cloned from the prototypes of the game's particle
// manager (g_ParticleManager) while there is one.

#include "core/PFlameMaker.h"

class CPParticleFlames final : public CPFlameMaker
{
public:
    static const CPParticleFlames& Instance();

    CPRefPtr MakeFlame(int type) const override;

private:
    CPParticleFlames() = default;
};
