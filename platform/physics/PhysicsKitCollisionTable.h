#pragma once

#include "platform/physics/PhysicsKitTypes.h"

#include <array>
#include <cstdint>

// Responses between pairs of collision ids. Every body has collision id 0 and the terrain has
// kTerrainId, so the entry (0, 0) governs body against body and (0, kTerrainId) body against
// terrain. Entries are symmetric and start as Impulse.
class PhysicsKitCollisionTable
{
public:
    static constexpr int32_t kTerrainId = -1;
    static constexpr int32_t kMaximumId = 63;

    PhysicsKitCollisionTable();

    // Ids outside kTerrainId..kMaximumId are ignored.
    void Set(int32_t id1, int32_t id2, PhysicsKitResponse response);
    // Ids outside kTerrainId..kMaximumId read as Impulse.
    PhysicsKitResponse Get(int32_t id1, int32_t id2) const;

private:
    static constexpr int32_t kIdCount = kMaximumId - kTerrainId + 1;

    static bool IsValidId(int32_t id);
    static int32_t SlotOf(int32_t id1, int32_t id2);

    std::array<PhysicsKitResponse, kIdCount * kIdCount> m_Responses;
};
