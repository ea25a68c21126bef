#include "car/PVehicle.h"

#include "Render/PRenderObject.h"
#include "car/PCar.h"
#include "core/PWeakRef.h"

CPVehicle::CPVehicle() : CPGameObject("PLAYER") {}

// The car model goes first, while the body it rides on still exists.
CPVehicle::~CPVehicle()
{
    const CPWeakRef<CPCar> car(GetCar().Get());
    SetCar(nullptr);
    delete car.Get();
}

void CPVehicle::Update(float) {}

void CPVehicle::Render(CPRenderQueue&, CPCamera&) {}

bool CPVehicle::CreateShadow()
{
    return true;
}

void CPVehicle::SetControls(float throttle, float steering)
{
    if (m_locked)
        return;
    m_throttle = m_nitroAI ? 0.0f : throttle;
    m_steering = steering;
}

void CPVehicle::SetLocked(bool locked)
{
    m_locked = locked;
}

void CPVehicle::SetBrakeLights(bool) {}

void CPVehicle::SetEngineVolume(float) {}

void CPVehicle::SetNitro(float) {}

void CPVehicle::EnableNitroAI(float, float)
{
    m_nitroAI = true;
}

void CPVehicle::ApplyImpulse(const D3DXVECTOR3&, const D3DXVECTOR3&) {}

D3DXVECTOR3 CPVehicle::GetVelocity() const
{
    const CPRefPtrT<CPCar> car = GetCar();
    return car.IsSet() ? car->GetVelocity() : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

bool CPVehicle::Respawn(bool)
{
    return false;
}

void CPVehicle::TouchObject() {}

void CPVehicle::MountCurrentWeapon() {}

void CPVehicle::Fire(const D3DXVECTOR3&, CPGameObject*) {}

void CPVehicle::BuildDeformation()
{
    if (CPRenderObject* visual = GetRenderObject())
        m_body.Build(*visual);
}

void CPVehicle::Deform(const D3DXVECTOR3& point, const D3DXVECTOR3& direction, float strength)
{
    m_body.Deform(point, direction, strength);
}
