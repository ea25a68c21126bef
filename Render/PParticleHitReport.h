#pragma once
// How a particle type tells the object that emitted its particles what they
// touched: the emission's hit callback with a weak reference to the object.
// A particle type keeps one per emission for as long as the particles fly;
// once the object has ended, Report calls nothing.

#include "core/PSpawnDescriptor.h"
#include "core/PWeakRef.h"

struct CPEmissionRecord;
struct CPParticleState;

class CPParticleHitReport
{
public:
    CPParticleHitReport() = default;
    explicit CPParticleHitReport(const CPEmissionRecord& record);

    // Calls the callback with the live object and the particle; false, with
    // nothing called, without a callback or once the object has ended.
    bool Report(CPParticleState& particle) const;

private:
    CPSpawnDescriptor::HitCallback m_callback = nullptr;
    CPWeakRef<CPGameObject> m_object;
};
