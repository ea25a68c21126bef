// Rays, nearby searches and culling of a loaded level against brute force:
// random levels of plain meshes (no own box) whose geometry stands off their
// pivots, searched through the level's spatial tree and compared with a scan
// of every level object.

#include "level/PLevel.h"

#include "Render/PPerspectiveCamera.h"
#include "Render/PQuadNodeSink.h"
#include "Render/PRenderObject.h"
#include "Render/PSceneLoader.h"
#include "career/PGameState.h"
#include "core/Globals.h"
#include "core/PRayQuery.h"
#include "level/PLevelBranch.h"
#include "tests/support/LevelFileBuilder.h"
#include "tests/support/LittleEndianBytes.h"
#include "tests/support/MeshFileBuilder.h"
#include "tests/support/RenderTestHost.h"
#include "tests/support/ScopedLevelGlobals.h"
#include "tests/support/ScopedRuntime.h"
#include "tests/support/TempFolder.h"
#include "world/PPhysicsWorld.h"
#include "world/PTerrainGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{

constexpr int kObjectsPerLevel = 80;
// Objects stand within this distance of the origin along x and y, so the square they fill is 300
// units wide.
constexpr float kSpread = 150.0f;
constexpr int kSeeds[] = {1, 2, 3};

// A mesh standing beside its pivot: a box of vertices from `low` to `high`
// with one part box around its lower half, so the drawn geometry reaches
// above the pick shape.
MeshFileBuilder::Node OffsetBox(const std::string& name, const D3DXVECTOR3& low,
                                const D3DXVECTOR3& high)
{
    MeshFileBuilder::Node node;
    node.name = name;
    // The bits of `corner` choose the side on each axis: bit 0 for x, bit 1 for y, bit 2 for z.
    // Corner 5 (binary 101) is high x, low y, high z.
    for (int corner = 0; corner < 8; ++corner)
        node.vertices.push_back(FixtureVertex((corner & 1) != 0 ? high.x : low.x,
                                              (corner & 2) != 0 ? high.y : low.y,
                                              (corner & 4) != 0 ? high.z : low.z));
    // Two triangles each for the bottom (corners 0 to 3) and the top (4 to 7). The sides have no
    // triangles, but the vertices still span the full box.
    node.indices = {0, 1, 2, 1, 3, 2, 4, 5, 6, 5, 7, 6};
    // The part box is stored as centre and half extents and ends at half height. For the pole, z
    // runs from 0 to 9 and `top` lies at 4.5, so the box has centre z 2.25 and half height 2.25.
    const D3DXVECTOR3 top(high.x, high.y, (low.z + high.z) * 0.5f);
    node.partBoxes.push_back({(low + top) * 0.5f, (top - low) * 0.5f});
    return node;
}

// `name` serves as the mesh node's name, as the stem of the mesh files and as the start of the
// object names, which is how IsRandomObject() knows them again. `low` and `high` are relative to
// the pivot.
struct Kind
{
    const char* name;
    D3DXVECTOR3 low;
    D3DXVECTOR3 high;
};

// A slab reaching out along x from its pivot and a pole standing on it.
const Kind kKinds[] = {
    {"slab", {1.0f, -1.0f, 0.0f}, {6.0f, 1.5f, 2.0f}},
    {"pole", {-0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 9.0f}},
};

// rfind with position 0 can match only at the start, so this is a prefix test: "slab1" passes, a
// name with "slab" further in does not. An object of the small level with such a name would upset
// the count checked in Load().
bool IsRandomObject(const CPGameObject& object)
{
    const std::string& name = object.GetName();
    return name.rfind("slab", 0) == 0 || name.rfind("pole", 0) == 0;
}

// The box around the object's geometry in the world, measured from its
// mesh's vertices and its part boxes.
void GeometryBox(const CPGameObject& object, D3DXVECTOR3& low, D3DXVECTOR3& high)
{
    // Starts inside out, so that the first point replaces both corners.
    low = D3DXVECTOR3(1e30f, 1e30f, 1e30f);
    high = -low;
    for (const CPOrientedBox& box : object.GetPartBoxes())
    {
        D3DXVec3Minimize(&low, &low, &box.GetMin());
        D3DXVec3Maximize(&high, &high, &box.GetMax());
    }
    // The part boxes' corners are taken as they are, while the vertices are in the mesh's space
    // and need the object's world matrix first.
    for (const CPRenderVertex& vertex : object.GetRenderObject()->GetVertices())
    {
        D3DXVECTOR3 world;
        D3DXVec3TransformCoord(&world, &vertex.position, &object.GetWorldMatrix());
        D3DXVec3Minimize(&low, &low, &world);
        D3DXVec3Maximize(&high, &high, &world);
    }
}

// Squared distance from the point to the box; 0 inside.
float SquaredDistanceToBox(const D3DXVECTOR3& p, const CPAABox& box)
{
    // The distance to an interval: for 0 to 2, a value of 5 gives 3, -1 gives 1 and 1 gives 0. The
    // result stays squared, so callers compare it with radius * radius and need no root.
    const auto gap = [](float v, float low, float high)
    { return v < low ? low - v : (v > high ? v - high : 0.0f); };
    const float dx = gap(p.x, box.minimum.x, box.maximum.x);
    const float dy = gap(p.y, box.minimum.y, box.maximum.y);
    const float dz = gap(p.z, box.minimum.z, box.maximum.z);
    return dx * dx + dy * dy + dz * dz;
}

// Notes what the culling hands over. Whole trees and single objects go into one set, so the tests
// do not depend on which way an object was queued or in what order. For a tree, only the object
// passed in is noted.
class RecordingSink : public CPQuadNodeSink
{
public:
    void AddTree(CPGameObject& object) override { objects.insert(&object); }
    void AddObject(CPGameObject& object) override { objects.insert(&object); }

    std::set<const CPGameObject*> objects;
};

class LevelObjectSearchTest : public testing::TestWithParam<int>
{
protected:
    // The test parameter seeds the generator, and each seed builds its own level. All files are
    // written here, before the test body calls Load().
    LevelObjectSearchTest() : random(static_cast<unsigned>(GetParam()))
    {
        // With this player name the level has no player's car, which Load() checks. The casts with
        // and without the player must therefore agree.
        gameState.SetPlayerName("nocar");
        LevelFileBuilder file = LevelFileBuilder::SmallLevel();
        for (int i = 0; i < kObjectsPerLevel; ++i)
        {
            // Kinds alternate and numbers start at 1: slab1, pole2, slab3 and so on, 40 of each.
            const Kind& kind = kKinds[i % 2];
            file.Add({kind.name + std::to_string(i + 1),
                      D3DXVECTOR3(Uniform(-kSpread, kSpread), Uniform(-kSpread, kSpread),
                                  Uniform(0.0f, 3.0f)),
                      RandomRotation()});
        }
        LevelFileBuilder::WriteSmallLevel(folder, file);
        for (const Kind& kind : kKinds)
        {
            folder.WriteFile(std::string("Data/Meshes/") + kind.name + ".msh",
                             MeshFileBuilder(MeshFileBuilder::Variant::kPlain)
                                 .Add(OffsetBox(kind.name, kind.low, kind.high))
                                 .Bytes());
            // The .rdf file names the mesh file in its `type=` line, so the two have to agree on
            // the name.
            folder.WriteFile(std::string("Data/Meshes/") + kind.name + ".rdf",
                             std::string("type=") + kind.name + ".msh\n");
        }
        // A clock that stands still keeps the level's time the same in every run.
        level->SetClock([] { return DWORD{1234}; });
    }

    // Every random value comes from the one generator. An added or removed call therefore changes
    // all values drawn after it for that seed.
    float Uniform(float low, float high)
    {
        return std::uniform_real_distribution<float>(low, high)(random);
    }

    // Mostly a turn about z, with some tilt.
    D3DXQUATERNION RandomRotation()
    {
        D3DXQUATERNION rotation;
        // Roll is the turn about z and covers nearly the full circle, while yaw and pitch tilt by
        // up to 0.3 radians, about 17 degrees.
        D3DXQuaternionRotationYawPitchRoll(&rotation, Uniform(-0.3f, 0.3f), Uniform(-0.3f, 0.3f),
                                           Uniform(-3.1f, 3.1f));
        return rotation;
    }

    D3DXVECTOR3 RandomDirection()
    {
        // The halved z range favours flat directions. A very short vector has no dependable
        // direction to normalise, so the x axis takes its place.
        D3DXVECTOR3 direction(Uniform(-1.0f, 1.0f), Uniform(-1.0f, 1.0f), Uniform(-0.5f, 0.5f));
        if (D3DXVec3Length(&direction) < 0.1f)
            direction = D3DXVECTOR3(1.0f, 0.0f, 0.0f);
        D3DXVec3Normalize(&direction, &direction);
        return direction;
    }

    // Has to run first in each test, as it fills randomObjects, which the other helpers draw from.
    // The ASSERT macros need a function returning void, so this work cannot stand in the
    // constructor.
    void Load()
    {
        ASSERT_TRUE(level->Load(LevelFileBuilder::kSmallLevelName, false, false));
        ASSERT_EQ(level->GetPlayerCar(), nullptr);
        for (const CPRefPtrT<CPGameObject>& object : level->GetDynamicObjects())
            if (IsRandomObject(*object))
                randomObjects.push_back(object.Get());
        ASSERT_EQ(randomObjects.size(), static_cast<std::size_t>(kObjectsPerLevel));
    }

    // A point inside the geometry of a random object, away from its pivot.
    D3DXVECTOR3 PointInsideAnObject()
    {
        const CPGameObject& object = *randomObjects[std::uniform_int_distribution<std::size_t>(
            0, randomObjects.size() - 1)(random)];
        // OffsetBox() gives each mesh a single part box, so the first is the whole pick shape.
        const CPOrientedBox& box = object.GetPartBoxes().front();
        const D3DXVECTOR3& half = box.GetHalfExtents();
        // The factor 0.9 keeps the point off the faces, where rounding could put it outside. For
        // the pole, z falls between 0.225 and 4.275. The point is in the box's own space until the
        // world matrix places it.
        const D3DXVECTOR3 local = box.GetCentre() + D3DXVECTOR3(Uniform(-0.9f, 0.9f) * half.x,
                                                                Uniform(-0.9f, 0.9f) * half.y,
                                                                Uniform(-0.9f, 0.9f) * half.z);
        D3DXVECTOR3 world;
        D3DXVec3TransformCoord(&world, &local, &box.GetWorldMatrix());
        return world;
    }

    // Declared before the other members and seeded in the constructor's initialiser list, so it is
    // ready for the constructor body.
    std::mt19937 random;
    TempFolder folder;
    RenderTestHost host;
    ScopedRuntime runtime;
    CPSceneLoader loader;
    CPPhysicsWorld world;
    CPGameState gameState;
    ScopedLevelGlobals globals{loader, world, gameState};
    std::unique_ptr<CPLevel> level = std::make_unique<CPLevel>();
    // Plain pointers that own nothing: they are good only as long as `level` keeps its objects.
    std::vector<CPGameObject*> randomObjects;
};

// The distance of the nearest road triangle along the ray, found by testing
// every triangle of the physics terrain; infinity when none is met.
float NearestRoadHit(const CPRayQuery& query)
{
    // Infinity stands for no hit, so the caller's `road < scan.length` is false without a separate
    // flag.
    float nearest = std::numeric_limits<float>::infinity();
    const CPTerrainGrid& road = g_PhysicsWorld->GetTerrain();
    const std::vector<PhysicsKitVector3>& vertices = road.GetVertices();
    for (const PhysicsKitTerrainTriangle& triangle : road.GetTriangles())
    {
        D3DXVECTOR3 corner[3];
        for (int i = 0; i < 3; ++i)
        {
            const PhysicsKitVector3& v = vertices[static_cast<std::size_t>(triangle.indices[i])];
            corner[i] = D3DXVECTOR3(v.x, v.y, v.z);
        }
        // Solves origin + t * direction = corner[0] + u * edge1 + v * edge2 by Cramer's rule, the
        // Moeller-Trumbore test.
        const D3DXVECTOR3 edge1 = corner[1] - corner[0];
        const D3DXVECTOR3 edge2 = corner[2] - corner[0];
        D3DXVECTOR3 p;
        D3DXVec3Cross(&p, &query.direction, &edge2);
        const float determinant = D3DXVec3Dot(&edge1, &p);
        // Near zero the ray runs parallel to the triangle or the triangle has no area, and the
        // divisions below would blow up. The absolute value lets triangles be hit from both sides.
        if (std::fabs(determinant) < 1e-9f)
            continue;
        const D3DXVECTOR3 toOrigin = query.origin - corner[0];
        const float u = D3DXVec3Dot(&toOrigin, &p) / determinant;
        D3DXVECTOR3 q;
        D3DXVec3Cross(&q, &toOrigin, &edge1);
        const float v = D3DXVec3Dot(&query.direction, &q) / determinant;
        const float t = D3DXVec3Dot(&edge2, &q) / determinant;
        // The point is in the triangle when u and v are not negative and add up to at most 1. As
        // the direction has unit length, t is the distance along the ray and can be compared with
        // query.length.
        if (u >= 0.0f && v >= 0.0f && u + v <= 1.0f && t >= 0.0f && t <= query.length)
            nearest = std::min(nearest, t);
    }
    return nearest;
}

INSTANTIATE_TEST_SUITE_P(Seeds, LevelObjectSearchTest, testing::ValuesIn(kSeeds));

} // namespace

// Rays aimed at points inside the objects from every side (and some that
// stop short) find what picking every level object finds, and only that.
TEST_P(LevelObjectSearchTest, RaysFindTheNearestObjectThatAScanOfEveryObjectFinds)
{
    Load();
    int hits = 0;
    for (int i = 0; i < 300; ++i)
    {
        CPRayQuery query;
        query.direction = RandomDirection();
        // The origin lies `reach` before the chosen point. With a reach of 10 the length falls
        // between 6 and 30: below 10 the ray ends before that point, though it may still meet
        // something nearer. The shortest possible length is 1.
        const float reach = Uniform(5.0f, 60.0f);
        query.origin = PointInsideAnObject() - query.direction * reach;
        query.length = reach + Uniform(-4.0f, 20.0f);
        SCOPED_TRACE(testing::Message() << "ray " << i << " from " << query.origin.x << ", "
                                        << query.origin.y << ", " << query.origin.z);

        CPRayQuery scan = query;
        bool scanHit = false;
        // PickRay stands on the left of || so that it runs for every object. The other way round,
        // the first hit would end the picking and a nearer object could be missed.
        for (const CPRefPtrT<CPGameObject>& object : level->GetDynamicObjects())
            scanHit = object->PickRay(scan) || scanHit;
        // The road is measured with the untouched query and then weighed against the objects'
        // result. It wins only when strictly nearer.
        if (const float road = NearestRoadHit(query); road < scan.length)
        {
            scan.length = road;
            scan.hitObject = level->GetRoadObject();
            scanHit = true;
        }

        for (const bool exceptPlayer : {false, true})
        {
            // Each cast starts from a fresh copy, because a cast writes its length and hit object
            // into the query.
            CPRayQuery cast = query;
            const bool hit =
                exceptPlayer ? level->CrossRayExceptPlayer(cast) : level->CrossRay(cast);
            ASSERT_EQ(hit, scanHit);
            EXPECT_FLOAT_EQ(cast.length, scan.length);
            EXPECT_EQ(cast.hitObject.Get(), scan.hitObject.Get());
        }
        hits += scanHit ? 1 : 0;
    }
    // Over half of the 300 rays must hit, or the comparison would mostly be of misses.
    EXPECT_GT(hits, 150);
}

// Every object whose part boxes reach into the sphere is found, and no other.
TEST_P(LevelObjectSearchTest, NearbySearchesFindExactlyTheObjectsTheSphereReaches)
{
    Load();
    std::size_t found = 0;
    for (int i = 0; i < 300; ++i)
    {
        // Even passes start inside an object and so have something to find. Odd ones may fall on
        // empty ground, where finding nothing is the right answer.
        const D3DXVECTOR3 point =
            i % 2 == 0 ? PointInsideAnObject()
                       : D3DXVECTOR3(Uniform(-kSpread, kSpread), Uniform(-kSpread, kSpread),
                                     Uniform(0.0f, 8.0f));
        const float radius = Uniform(0.2f, 15.0f);
        SCOPED_TRACE(testing::Message() << "point " << point.x << ", " << point.y << ", " << point.z
                                        << " radius " << radius);
        std::set<const CPGameObject*> expected;
        // The scan covers all of the level's objects, not just the random ones. It measures to the
        // part boxes, not the drawn geometry, and a sphere that just touches a box counts.
        for (const CPRefPtrT<CPGameObject>& object : level->GetDynamicObjects())
            if (SquaredDistanceToBox(point, object->GetPartsBox()) <= radius * radius)
                expected.insert(object.Get());

        CPGameObject::ObjectList near;
        level->CollectNearbyObjects(point, radius, near);
        // Sets compare which objects were found, whatever order the search gave them in.
        std::set<const CPGameObject*> actual;
        for (const CPRefPtrT<CPGameObject>& object : near)
            actual.insert(object.Get());
        ASSERT_EQ(actual, expected);
        found += expected.size();
    }
    EXPECT_GT(found, 150u);
}

// The culling queues an object exactly when the camera sees the box around
// its vertices and part boxes.
TEST_P(LevelObjectSearchTest, CullingQueuesExactlyTheObjectsWhoseGeometryIsInView)
{
    Load();
    ASSERT_NE(level->GetTree(), nullptr);
    CPPerspectiveCamera camera;
    camera.SetUp({0.0f, 0.0f, 1.0f});
    camera.SetFieldOfView(0.87266463f);
    camera.SetNear(1.0f);
    // The objects' square is 300 units wide, so from many eyes part of the level lies beyond the
    // far plane and must be left out.
    camera.SetFar(200.0f);
    std::size_t seen = 0;
    for (int i = 0; i < 60; ++i)
    {
        const D3DXVECTOR3 eye(Uniform(-kSpread, kSpread), Uniform(-kSpread, kSpread),
                              Uniform(1.0f, 30.0f));
        D3DXVECTOR3 ahead = RandomDirection();
        // Turns the view level or downwards, since the pivots lie between z 0 and 3 and the eye
        // may be as high as 30. The vector loses its unit length, but only its direction matters
        // for the target.
        ahead.z = -std::fabs(ahead.z) * 0.5f;
        camera.SetEye(eye);
        camera.SetTarget(eye + ahead);
        // Eye and target change in each pass, so the view has to be brought up to date before the
        // camera is asked about boxes or used for culling.
        camera.MarkViewDirty();
        camera.MarkProjectionDirty();
        camera.Update();
        SCOPED_TRACE(testing::Message() << "camera " << i);

        std::set<const CPGameObject*> expected;
        for (const CPGameObject* object : randomObjects)
        {
            D3DXVECTOR3 low;
            D3DXVECTOR3 high;
            // This box takes in the vertices above the part box. A pole whose upper half alone is
            // in view is therefore expected, and culling by the pick shape would miss it.
            GeometryBox(*object, low, high);
            if (camera.IsBoxVisible(low, high))
                expected.insert(object);
        }
        RecordingSink sink;
        level->GetTree()->Cull(camera, sink);
        std::set<const CPGameObject*> actual;
        // The tree also queues the small level's own objects, which `expected` does not hold, so
        // they are left out before comparing.
        for (const CPGameObject* object : sink.objects)
            if (IsRandomObject(*object))
                actual.insert(object);
        ASSERT_EQ(actual, expected);
        seen += expected.size();
    }
    // Guards against cameras that see nothing, for which two empty sets would agree.
    EXPECT_GT(seen, 100u);
}
