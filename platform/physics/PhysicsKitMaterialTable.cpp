/*
 * Stores friction and restitution in a fixed array. Set and Get refuse a bad index, while the
 * Combined functions read through MaterialOf, which falls back to material 0, so they have a value
 * for any index.
 */
#include "platform/physics/PhysicsKitMaterialTable.h"

PhysicsKitMaterialTable::PhysicsKitMaterialTable() = default;

bool PhysicsKitMaterialTable::Set(int32_t index, float friction, float restitution)
{
    if (!IsValidIndex(index))
    {
        return false;
    }
    m_Materials[index] = {friction, restitution};
    return true;
}

bool PhysicsKitMaterialTable::Get(int32_t index, float& friction, float& restitution) const
{
    if (!IsValidIndex(index))
    {
        // The caller's friction and restitution keep their old values here.
        return false;
    }
    friction = m_Materials[index].friction;
    restitution = m_Materials[index].restitution;
    return true;
}

float PhysicsKitMaterialTable::CombinedFriction(int32_t material1, int32_t material2) const
{
    // Frictions of 0.5 and 0.9 give 0.7.
    return 0.5f * (MaterialOf(material1).friction + MaterialOf(material2).friction);
}

float PhysicsKitMaterialTable::CombinedRestitution(int32_t material1, int32_t material2) const
{
    return 0.5f * (MaterialOf(material1).restitution + MaterialOf(material2).restitution);
}

bool PhysicsKitMaterialTable::IsValidIndex(int32_t index)
{
    return index >= 0 && index < kMaterialCount;
}

const PhysicsKitMaterialTable::Material& PhysicsKitMaterialTable::MaterialOf(int32_t index) const
{
    // Set can change material 0, and the values used for bad indices change with it.
    return m_Materials[IsValidIndex(index) ? index : 0];
}
