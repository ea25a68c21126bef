#include "car/PCar.h"

#include "core/PGameObject.h"
#include "world/PPhysicData.h"

CPCar::CPCar(CPGameObject* owner) : m_owner(owner) {}

CPGameObject* CPCar::GetOwner() const
{
    return m_owner.Get();
}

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
    const CPGameObject* owner = m_owner.Get();
    if (owner == nullptr || owner->GetPhysicData() == nullptr)
        return;
    owner->GetPhysicData()->BuildBody();
}

void CPCar::SetInputs(float throttle, float steering)
{
    m_throttle = throttle;
    m_steering = steering;
}
