/*
 * Drops a box onto a flat floor whose triangle list also holds triangles without area or with NaN
 * or infinite corners, and checks that it comes to rest as on the floor alone. DegenerateCase
 * supplies the odd triangles; DegenerateTerrain joins them to the floor and answers the
 * simulator's terrain query with the whole list. The test builds a new terrain and simulator for
 * each case, so no state passes between cases. The collision callback counts contacts and those
 * with values that are not finite, while resting height and sensor depth reveal a hit on an odd
 * triangle.
 */
#include "platform/physics/PhysicsKitRigidBody.h"
#include "platform/physics/PhysicsKitSensor.h"

#include "tests/platform/physics/PhysicsKitTestSupport.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// High enough to tell from the floor: a box resting on something at 0.2 would have its centre at
// 0.7 instead of 0.5, far outside the tolerance of 0.02.
constexpr float kLift = 0.2f;

// Triangles lying under the box, lifted a little above the floor, that have no face.
struct DegenerateCase
{
    const char* name;
    std::vector<PhysicsKitVector3> vertices;
    // Indices count from the case's own first vertex; DegenerateTerrain shifts them past the
    // floor's vertices.
    std::vector<PhysicsKitTerrainTriangle> triangles;
};

const DegenerateCase kCases[] = {
    {"three points on a line",
     {{-1.0f, 0.3f, kLift}, {0.2f, 0.3f, kLift}, {1.0f, 0.3f, kLift}},
     {{{0, 1, 2}, 0, 0, 0}}},
    {"one vertex three times", {{0.2f, 0.3f, kLift}}, {{{0, 0, 0}, 0, 0, 0}}},
    {"a repeated vertex",
     {{0.2f, 0.3f, kLift}, {0.6f, 0.6f, kLift}},
     {{{0, 0, 1}, 0, 0, 0}, {{0, 1, 1}, 0, 0, 0}}},
    {"a vanishing area",
     {{0.2f, 0.3f, kLift}, {0.2f + 1e-30f, 0.3f, kLift}, {0.2f, 0.3f + 1e-30f, kLift}},
     {{{0, 1, 2}, 0, 0, 0}}},
    {"a NaN vertex",
     {{kNaN, 0.3f, kLift}, {0.6f, 0.6f, kLift}, {0.2f, 0.9f, kLift}},
     {{{0, 1, 2}, 0, 0, 0}, {{1, 0, 2}, 0, 0, 0}}},
    {"an infinite vertex",
     {{0.2f, 0.3f, kInfinity}, {-kInfinity, 0.6f, kLift}, {0.2f, 0.9f, kLift}},
     {{{0, 1, 2}, 0, 0, 0}, {{1, 2, 0}, 0, 0, 0}}},
};

// A floor at height 0 with the case's triangles after its own two; every triangle is a candidate.
struct DegenerateTerrain
{
    explicit DegenerateTerrain(const DegenerateCase& c)
        : vertices{{-10.0f, -10.0f, 0.0f},
                   {10.0f, -10.0f, 0.0f},
                   {10.0f, 10.0f, 0.0f},
                   {-10.0f, 10.0f, 0.0f}},
          triangles{{{0, 1, 2}, 0, 0, 0}, {{0, 2, 3}, 0, 0, 0}}
    {
        // Taken before the insertion, while only the floor's four vertices are present, so a
        // case's index 0 becomes 4.
        const auto offset = static_cast<int32_t>(vertices.size());
        vertices.insert(vertices.end(), c.vertices.begin(), c.vertices.end());
        for (PhysicsKitTerrainTriangle triangle : c.triangles)
        {
            for (int32_t& index : triangle.indices)
            {
                index += offset;
            }
            triangles.push_back(triangle);
        }
        for (int32_t index = 0; index < static_cast<int32_t>(triangles.size()); ++index)
        {
            candidates.push_back(index);
        }
    }

    // Hands out pointers into the vectors, so these must neither grow nor go away while the
    // simulator reads the answer.
    void Answer(PhysicsKitTerrainCandidates& answer) const
    {
        answer = {candidates.data(), static_cast<int32_t>(candidates.size()),
                  triangles.data(),  static_cast<int32_t>(triangles.size()),
                  vertices.data(),   static_cast<int32_t>(vertices.size())};
    }

    std::vector<PhysicsKitVector3> vertices;
    std::vector<PhysicsKitTerrainTriangle> triangles;
    std::vector<int32_t> candidates;
};

bool IsFinite(const PhysicsKitVector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
} // namespace

TEST(PhysicsKitDegenerateTerrain, TrianglesWithoutAFaceAreNotThere)
{
    for (const DegenerateCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const DegenerateTerrain terrain(c);
        auto simulator = MakeSimulator(kEarthGravity);
        simulator->GetCollisionTable().Set(0, PhysicsKitCollisionTable::kTerrainId,
                                           PhysicsKitResponse::ImpulseAndCallback);
        simulator->SetTerrainTriangleQueryCallback(
            [&terrain](const PhysicsKitVector3&, const PhysicsKitVector3&, PhysicsKitRigidBody&,
                       PhysicsKitTerrainCandidates& answer) { terrain.Answer(answer); });
        int contacts = 0;
        int brokenContacts = 0;
        simulator->SetCollisionCallback(
            [&](const PhysicsKitCollisionInfo& contact)
            {
                ++contacts;
                const bool finite =
                    IsFinite(contact.worldContactPointA) && IsFinite(contact.worldContactPointB) &&
                    IsFinite(contact.relativeVelocity) && IsFinite(contact.collisionNormal);
                brokenContacts += finite ? 0 : 1;
            });
        PhysicsKitRigidBody& box = *simulator->CreateRigidBody();
        AddBox(box, {1.0f, 1.0f, 1.0f});
        PhysicsKitSensor& sensor = *box.AddSensor();
        sensor.SetLineSensor({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -3.0f});
        box.SetPosition({0.2f, 0.3f, 2.0f});

        AdvanceSteps(*simulator, 180);
        ExpectNear(box.GetPosition(), {0.2f, 0.3f, 0.5f}, 0.02f);
        EXPECT_NEAR(box.GetRotation().w, 1.0f, 1e-3f);
        // The line is 3 long and starts at the box's centre, so a floor 0.5 below leaves 3 - 0.5 =
        // 2.5; a hit at height 0.2 would give 2.7.
        EXPECT_NEAR(sensor.GetDetectionDepth(), 2.5f, 0.02f);
        // A run without a single contact would pass the check for broken ones, so contacts must
        // have happened.
        EXPECT_GT(contacts, 0);
        EXPECT_EQ(brokenContacts, 0);
    }
}
