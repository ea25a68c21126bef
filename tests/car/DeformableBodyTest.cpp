#include "car/PDeformableBody.h"
#include "core/PGameObject.h"
#include "core/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
const D3DXVECTOR3 kUp(0.0f, 0.0f, 1.0f);

CPRenderVertex BodyVertex(float x, float y, float z)
{
    CPRenderVertex vertex;
    vertex.position = D3DXVECTOR3(x, y, z);
    vertex.normal = kUp;
    vertex.diffuse = 0x12345678;
    return vertex;
}

// v turned by roll about z, then pitch about x, then yaw about y (row vectors).
D3DXVECTOR3 Turned(D3DXVECTOR3 v, float yaw, float pitch, float roll)
{
    v = D3DXVECTOR3(v.x * std::cos(roll) - v.y * std::sin(roll),
                    v.x * std::sin(roll) + v.y * std::cos(roll), v.z);
    v = D3DXVECTOR3(v.x, v.y * std::cos(pitch) - v.z * std::sin(pitch),
                    v.y * std::sin(pitch) + v.z * std::cos(pitch));
    v = D3DXVECTOR3(v.x * std::cos(yaw) + v.z * std::sin(yaw), v.y,
                    -v.x * std::sin(yaw) + v.z * std::cos(yaw));
    return v / D3DXVec3Length(&v);
}

// The normal after one dent, drawing the same fractions as the body does.
D3DXVECTOR3 DentedOnce(const D3DXVECTOR3& normal)
{
    const float roll = 0.05f - 0.1f * RandomFraction();
    const float pitch = 0.05f - 0.1f * RandomFraction();
    const float yaw = 0.05f - 0.1f * RandomFraction();
    return Turned(normal, yaw, pitch, roll);
}

// A car whose own visual holds four vertices on the x axis, with parts: a
// door (three vertices spanning 0.5 in x), the wheels "w1" and "w1d", a wheel
// hub "w1x" (an ordinary part) and a mirror whose visual is not a static mesh.
class DeformableBodyTest : public testing::Test
{
protected:
    DeformableBodyTest()
    {
        car->SetVisual(body.get(), CPGameObject::kStaticMesh);
        body->SetGeometry({BodyVertex(0, 0, 0), BodyVertex(0.05f, 0, 0), BodyVertex(0.2f, 0, 0),
                           BodyVertex(2, 0, 0)},
                          {});
        AddPart("door", {BodyVertex(0, 3, 0), BodyVertex(0.25f, 3, 0), BodyVertex(-0.25f, 3, 0)},
                CPGameObject::kStaticMesh);
        AddPart("w1", {BodyVertex(5, 5, 5)}, CPGameObject::kStaticMesh);
        AddPart("w1d", {BodyVertex(6, 5, 5)}, CPGameObject::kStaticMesh);
        AddPart("w1x", {BodyVertex(-4, 0, 0)}, CPGameObject::kStaticMesh);
        AddPart("mirror", {BodyVertex(0, -3, 0)}, CPGameObject::kAnimatedMesh);
        car->UpdateTransforms();
    }

    void AddPart(const std::string& name, std::vector<CPRenderVertex> vertices, int kind)
    {
        auto part = std::make_unique<CPGameObject>(name);
        auto visual = std::make_unique<CPRenderObject>(part.get());
        visual->SetGeometry(std::move(vertices), {});
        part->SetVisual(visual.get(), kind);
        ASSERT_TRUE(car->AddChild(part.get()));
        parts.push_back(std::move(part));
        visuals.push_back(std::move(visual));
    }

    CPRenderObject& PartVisual(std::size_t index) { return *visuals[index]; }

    // A ray straight up from below the vertex at (2, 0, 0).
    void HitTheLoneVertex(float strength)
    {
        deformable.Deform(D3DXVECTOR3(2.0f, 0.0f, -1.0f), kUp, strength);
    }

    std::unique_ptr<CPGameObject> car = std::make_unique<CPGameObject>("car");
    std::unique_ptr<CPRenderObject> body = std::make_unique<CPRenderObject>(car.get());
    std::vector<std::unique_ptr<CPGameObject>> parts;
    std::vector<std::unique_ptr<CPRenderObject>> visuals;
    CPDeformableBody deformable;
};
} // namespace

TEST_F(DeformableBodyTest, BuildFindsVertexGroupsAndPartBoxes)
{
    deformable.Build(*body);
    EXPECT_TRUE(body->DoBoxesFollow());
    // The car's own vertices twice (the car is its own first part), the door's
    // and the hub's; not the wheels' nor the mirror's.
    ASSERT_EQ(deformable.GetVertices().size(), 12u);
    EXPECT_TRUE(deformable.GetVertices()[4].visual.RefersTo(body.get()));
    EXPECT_EQ(deformable.GetVertices()[4].index, 0);
    EXPECT_TRUE(deformable.GetVertices()[8].visual.RefersTo(&PartVisual(0)));
    EXPECT_TRUE(deformable.GetVertices()[11].visual.RefersTo(&PartVisual(3)));

    const auto& boxes = body->GetPartBoxes();
    ASSERT_EQ(boxes.size(), 4u);
    using Groups = std::vector<std::vector<int>>;
    EXPECT_EQ(boxes[0].vertexGroups, (Groups{{0, 1, 4, 5}, {2, 6}}));
    EXPECT_EQ(boxes[1].vertexGroups, (Groups{{3, 7}}));
    EXPECT_EQ(boxes[2].vertexGroups, (Groups{{8}, {9}, {10}}));
    EXPECT_EQ(boxes[3].vertexGroups, (Groups{{11}}));
    struct Expected
    {
        D3DXVECTOR3 centre;
        D3DXVECTOR3 half;
    };
    // A small box is centred between its members' extremes; a single vertex
    // gets a 0.6-wide cube around it; flat sides are raised to the box's
    // smallest half extent.
    const Expected expected[] = {{{0.1f, 0, 0}, {0.3f, 0.3f, 0.3f}},
                                 {{2, 0, 0}, {0.3f, 0.3f, 0.3f}},
                                 {{0, 3, 0}, {0.25f, 0.001f, 0.001f}},
                                 {{-4, 0, 0}, {0.3f, 0.3f, 0.3f}}};
    for (std::size_t i = 0; i < boxes.size(); ++i)
    {
        const D3DXVECTOR3 offset = boxes[i].box.GetCentre() - expected[i].centre;
        EXPECT_NEAR(D3DXVec3Length(&offset), 0.0f, 1e-6f) << i;
        EXPECT_EQ(boxes[i].box.GetHalfExtents(), expected[i].half) << i;
        EXPECT_EQ(boxes[i].weight, 0.0f);
    }
    for (const CPRenderVertex& vertex : body->GetVertices())
        EXPECT_EQ(vertex.diffuse, CPDeformableBody::kPlainColour);
    EXPECT_EQ(PartVisual(1).GetVertices()[0].diffuse, 0x12345678u);
    EXPECT_EQ(PartVisual(4).GetVertices()[0].diffuse, 0x12345678u);
}

// The ray meets only the lone vertex's box; that vertex is listed twice, so
// its normal is tilted twice, by the drawn angles, and nothing moves.
TEST_F(DeformableBodyTest, ADentTiltsTheNormalsOfTheBoxHitByTheDrawnAngles)
{
    deformable.Build(*body);
    const std::vector<CPRenderVertex> before = body->GetVertices();
    EngineSeed(7);
    const D3DXVECTOR3 expected = DentedOnce(DentedOnce(kUp));
    EngineSeed(7);
    HitTheLoneVertex(0.2f);

    const auto& after = body->GetVertices();
    EXPECT_FLOAT_EQ(body->GetPartBoxes()[1].weight, 0.2f);
    EXPECT_NEAR(after[3].normal.x, expected.x, 1e-6f);
    EXPECT_NEAR(after[3].normal.y, expected.y, 1e-6f);
    EXPECT_NEAR(after[3].normal.z, expected.z, 1e-6f);
    EXPECT_NE(after[3].normal, kUp);
    EXPECT_EQ(after[3].diffuse, CPDeformableBody::kDentColour);
    for (std::size_t i = 0; i < after.size(); ++i)
    {
        EXPECT_EQ(after[i].position, before[i].position);
        if (i != 3)
        {
            EXPECT_EQ(after[i].normal, before[i].normal) << i;
            EXPECT_EQ(after[i].diffuse, before[i].diffuse) << i;
        }
    }
    EXPECT_EQ(body->GetPartBoxes()[0].weight, 0.0f);
}

// Whatever the draws, each dent turns a normal by at most the three largest
// angles together and keeps it a unit vector.
TEST_F(DeformableBodyTest, EveryTiltStaysWithinTheLargestAngles)
{
    deformable.Build(*body);
    const D3DXVECTOR3 farthest = Turned(kUp, 0.05f, 0.05f, 0.05f);
    const float largest = std::acos(D3DXVec3Dot(&kUp, &farthest));
    for (unsigned int seed = 1; seed < 200; ++seed)
    {
        body->GetVertices()[3].normal = kUp;
        body->GetPartBoxes()[1].weight = 0.0f;
        EngineSeed(seed);
        deformable.Deform(D3DXVECTOR3(2.0f, 0.0f, -1.0f), kUp, 0.5f);
        // Two tilts: the vertex is listed twice.
        const D3DXVECTOR3& normal = body->GetVertices()[3].normal;
        EXPECT_NEAR(D3DXVec3Length(&normal), 1.0f, 1e-5f);
        EXPECT_LE(std::acos(std::min(1.0f, D3DXVec3Dot(&kUp, &normal))), 2.0f * largest + 1e-4f);
    }
}

TEST_F(DeformableBodyTest, OnlyHitsStrongerThanTheThresholdDent)
{
    deformable.Build(*body);
    struct Case
    {
        float strength;
        bool dents;
    };
    const Case cases[] = {{0.0f, false},
                          {0.01f, false},
                          {-3.0f, false},
                          {std::numeric_limits<float>::quiet_NaN(), false},
                          {0.011f, true}};
    for (const Case& c : cases)
    {
        HitTheLoneVertex(c.strength);
        EXPECT_EQ(body->GetVertices()[3].diffuse == CPDeformableBody::kDentColour, c.dents)
            << c.strength;
        EXPECT_FLOAT_EQ(body->GetPartBoxes()[1].weight, c.dents ? c.strength : 0.0f);
    }
}

// The hit that takes the weight past 1.0 still dents; after it the box is
// spent.
TEST_F(DeformableBodyTest, APartBoxSoaksUpHitsUntilItsWeightReachesOne)
{
    deformable.Build(*body);
    body->GetPartBoxes()[1].weight = 0.95f;
    HitTheLoneVertex(0.5f);
    EXPECT_FLOAT_EQ(body->GetPartBoxes()[1].weight, 1.45f);
    const D3DXVECTOR3 spent = body->GetVertices()[3].normal;
    EXPECT_NE(spent, kUp);
    HitTheLoneVertex(0.5f);
    EXPECT_FLOAT_EQ(body->GetPartBoxes()[1].weight, 1.45f);
    EXPECT_EQ(body->GetVertices()[3].normal, spent);
}

TEST_F(DeformableBodyTest, ARayThatMissesEveryBoxChangesNothing)
{
    deformable.Build(*body);
    deformable.Deform(D3DXVECTOR3(2.0f, 0.0f, -2.1f), kUp, 0.5f);
    deformable.Deform(D3DXVECTOR3(9.0f, 9.0f, -1.0f), kUp, 0.5f);
    for (const CPPartBox& part : body->GetPartBoxes())
        EXPECT_EQ(part.weight, 0.0f);
    for (const CPRenderVertex& vertex : body->GetVertices())
        EXPECT_EQ(vertex.normal, kUp);
}

// A contact on the car's surface lies inside the box around the surface's
// vertices: the box is dented whichever way the ray from there points.
TEST_F(DeformableBodyTest, AContactPointInsideAPartBoxDentsIt)
{
    deformable.Build(*body);
    const D3DXVECTOR3 onTheLoneVertex(2.1f, 0.1f, 0.0f);
    for (const D3DXVECTOR3& direction :
         {kUp, D3DXVECTOR3(1.0f, 0.0f, 0.0f), D3DXVECTOR3(0.0f, -1.0f, 0.0f)})
    {
        body->GetPartBoxes()[1].weight = 0.0f;
        deformable.Deform(onTheLoneVertex, direction, 0.5f);
        EXPECT_FLOAT_EQ(body->GetPartBoxes()[1].weight, 0.5f);
        EXPECT_EQ(body->GetPartBoxes()[0].weight, 0.0f);
    }
    EXPECT_EQ(body->GetVertices()[3].diffuse, CPDeformableBody::kDentColour);
}

// Dents reach the parts' visuals too, and the boxes are placed with the car.
TEST_F(DeformableBodyTest, BoxesArePlacedWithTheCarAndDentItsParts)
{
    car->SetPosition(100.0f, 0.0f, 0.0f);
    car->UpdateTransforms();
    deformable.Build(*body);
    deformable.Deform(D3DXVECTOR3(100.0f, 3.0f, -1.0f), kUp, 0.5f);
    EXPECT_FLOAT_EQ(body->GetPartBoxes()[2].weight, 0.5f);
    for (const CPRenderVertex& vertex : PartVisual(0).GetVertices())
        EXPECT_EQ(vertex.diffuse, CPDeformableBody::kDentColour);
}

TEST_F(DeformableBodyTest, AVisualNeverBuiltOrEndedIgnoresDents)
{
    HitTheLoneVertex(0.5f);
    EXPECT_TRUE(body->GetPartBoxes().empty());
    EXPECT_EQ(body->GetVertices()[3].normal, kUp);

    deformable.Build(*body);
    body->SetBoxesFollow(false);
    HitTheLoneVertex(0.5f);
    EXPECT_EQ(body->GetPartBoxes()[1].weight, 0.0f);

    body->SetBoxesFollow(true);
    visuals[0].reset();
    HitTheLoneVertex(0.5f);
    EXPECT_FLOAT_EQ(body->GetPartBoxes()[1].weight, 0.5f);
    body.reset();
    HitTheLoneVertex(0.5f);
    EXPECT_EQ(deformable.GetVisual(), nullptr);
}

// The spatial hash groups exactly as comparing every vertex with every later
// one does, for a cloud with clusters, neighbours across cell edges and
// far-off and non-finite positions.
TEST(DeformableBodyGrouping, GroupsMatchThePairwiseWalk)
{
    EngineSeed(3);
    std::vector<CPRenderVertex> vertices;
    for (int i = 0; i < 1500; ++i)
    {
        const float x = static_cast<float>(EngineRand() % 40) * 0.07f;
        const float y = static_cast<float>(EngineRand() % 40) * 0.07f;
        vertices.push_back(BodyVertex(x, y, RandomFraction() * 0.05f));
    }
    vertices.push_back(BodyVertex(3e38f, -3e38f, 0));
    vertices.push_back(BodyVertex(std::numeric_limits<float>::quiet_NaN(), 0, 0));
    vertices.push_back(BodyVertex(std::numeric_limits<float>::infinity(), 0, 0));
    CPRenderObject visual(nullptr);
    visual.SetGeometry(vertices, {});
    CPDeformableBody deformable;
    deformable.Build(visual);

    std::vector<std::vector<int>> expected;
    std::vector<bool> taken(vertices.size(), false);
    for (std::size_t i = 0; i < vertices.size(); ++i)
    {
        if (taken[i])
            continue;
        std::vector<int> group{static_cast<int>(i)};
        for (std::size_t j = i + 1; j < vertices.size(); ++j)
        {
            const D3DXVECTOR3 d = vertices[j].position - vertices[i].position;
            if (!taken[j] && D3DXVec3Length(&d) < 0.1f)
            {
                taken[j] = true;
                group.push_back(static_cast<int>(j));
            }
        }
        expected.push_back(group);
    }
    std::vector<std::vector<int>> actual;
    for (const CPPartBox& part : visual.GetPartBoxes())
        actual.insert(actual.end(), part.vertexGroups.begin(), part.vertexGroups.end());
    std::sort(actual.begin(), actual.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(actual, expected);
}
