/*
 * Keeps one response for each ordered pair of collision ids in a flat square array. Set writes
 * both orders of a pair, so Get needs just one lookup.
 */
#include "platform/physics/PhysicsKitCollisionTable.h"

PhysicsKitCollisionTable::PhysicsKitCollisionTable()
{
    m_Responses.fill(PhysicsKitResponse::Impulse);
}

void PhysicsKitCollisionTable::Set(int32_t id1, int32_t id2, PhysicsKitResponse response)
{
    if (!IsValidId(id1) || !IsValidId(id2))
    {
        return;
    }
    m_Responses[SlotOf(id1, id2)] = response;
    m_Responses[SlotOf(id2, id1)] = response;
}

PhysicsKitResponse PhysicsKitCollisionTable::Get(int32_t id1, int32_t id2) const
{
    if (!IsValidId(id1) || !IsValidId(id2))
    {
        return PhysicsKitResponse::Impulse;
    }
    return m_Responses[SlotOf(id1, id2)];
}

bool PhysicsKitCollisionTable::IsValidId(int32_t id)
{
    return id >= kTerrainId && id <= kMaximumId;
}

int32_t PhysicsKitCollisionTable::SlotOf(int32_t id1, int32_t id2)
{
    // Subtracting kTerrainId makes the terrain row 0: with 65 ids, (0, -1) gives 1 * 65 + 0 = 65
    // and (-1, 0) gives 0 * 65 + 1 = 1.
    return (id1 - kTerrainId) * kIdCount + (id2 - kTerrainId);
}
