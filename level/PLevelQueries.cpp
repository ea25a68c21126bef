#include "level/PLevel.h"

bool CPLevel::CrossRay(CPRayQuery&)
{
    return false;
}

bool CPLevel::CrossRayExceptPlayer(CPRayQuery&)
{
    return false;
}

bool CPLevel::HitsCar(CPRayQuery&)
{
    return false;
}

void CPLevel::CollectNearbyObjects(const D3DXVECTOR3&, float, CPGameObject::ObjectList&) {}

bool CPLevel::IsPlayerMovingBackwards() const
{
    return false;
}

void CPLevel::ResetTraffic() {}

void CPLevel::FirePlayerWeapon(CPRefPtrT<CPGameObject>, const D3DXVECTOR3&) {}
