/*
 * Keeps an emission's callback and a weak reference to its object, so later hits are reported
 * without keeping the object alive.
 */
#include "Render/PParticleHitReport.h"

#include "Render/PEmissionRecord.h"

CPParticleHitReport::CPParticleHitReport(const CPEmissionRecord& record)
    : m_callback(record.hitCallback), m_object(record.object.Get())
{
}

bool CPParticleHitReport::Report(CPParticleState& particle) const
{
    CPGameObject* object = m_object.Get();
    if (m_callback == nullptr || object == nullptr)
        return false;
    m_callback(*object, particle);
    return true;
}
