#pragma once

#include "platform/physics/PhysicsKitSimulator.h"

#include <cstdint>
#include <vector>

// A flat square of terrain at a given height, centred on the origin and cut into a grid of quads,
// offered to a simulator through its terrain query. The query answers with the triangles whose
// xy box overlaps the body's bounds, as a game's grid lookup would.
class PhysicsKitTestTerrain
{
public:
    PhysicsKitTestTerrain(float halfSize, int32_t cells, float height, int32_t material = 0);

    void Install(PhysicsKitSimulator& simulator);

    int32_t GetTriangleCount() const { return static_cast<int32_t>(m_Triangles.size()); }
    int32_t GetQueryCount() const { return m_QueryCount; }
    PhysicsKitRigidBody* GetLastQueriedBody() const { return m_LastBody; }
    const PhysicsKitBounds& GetLastBounds() const { return m_LastBounds; }
    int32_t GetLastCandidateCount() const { return static_cast<int32_t>(m_Candidates.size()); }

private:
    void Answer(const PhysicsKitVector3& minimum, const PhysicsKitVector3& maximum,
                PhysicsKitRigidBody& body, PhysicsKitTerrainCandidates& answer);
    bool Overlaps(const PhysicsKitTerrainTriangle& triangle, const PhysicsKitVector3& minimum,
                  const PhysicsKitVector3& maximum) const;

    std::vector<PhysicsKitVector3> m_Vertices;
    std::vector<PhysicsKitTerrainTriangle> m_Triangles;
    std::vector<int32_t> m_Candidates;
    int32_t m_QueryCount = 0;
    PhysicsKitRigidBody* m_LastBody = nullptr;
    PhysicsKitBounds m_LastBounds;
};
