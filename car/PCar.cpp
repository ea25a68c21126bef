#include "car/PCar.h"

#include "core/PGameObject.h"
#include "world/PPhysicData.h"

CPCar::CPCar(CPGameObject* owner) : m_owner(owner) {}

unsigned int CPCar::GetInstanceSize() const
{
    return sizeof(CPCar);
}

std::string CPCar::GetTypeName() const
{
    return "CPCar";
}

void CPCar::Build(PhysicsKitSimulator*, bool withSounds)
{
    m_withSounds = withSounds;
    if (m_owner == nullptr || m_owner->GetPhysicData() == nullptr)
        return;
    m_owner->GetPhysicData()->BuildBody();
}

void CPCar::SetInputs(float throttle, float steering)
{
    m_throttle = throttle;
    m_steering = steering;
}
