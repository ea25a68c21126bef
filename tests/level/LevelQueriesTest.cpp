/*
 * Checks what a loaded level answers about its surroundings: what a ray meets first, what lies
 * near a point, which part boxes count for collision, whether the player drives the wrong way, and
 * how traffic is put back. The tests write a small level to a temporary folder, load it, then move
 * or add crates and query it. Moving a crate after loading leaves the tree as it was built, which
 * tells tree answers apart from those found by going through the objects. Hand-made crates belong
 * to the fixture and the level only refers to them, so those references go first.
 */
#include "level/PLevel.h"

#include "Render/PSceneLoader.h"
#include "car/PVehicle.h"
#include "career/PGameState.h"
#include "core/ConfigSettings.h"
#include "core/Globals.h"
#include "core/PObject.h"
#include "core/POrientedBox.h"
#include "core/PRayQuery.h"
#include "level/PAIManager.h"
#include "platform/physics/PhysicsKitRigidBody.h"
#include "tests/support/LevelFileBuilder.h"
#include "tests/support/LittleEndianBytes.h"
#include "tests/support/MeshFileBuilder.h"
#include "tests/support/RenderTestHost.h"
#include "tests/support/ScopedLevelGlobals.h"
#include "tests/support/ScopedRuntime.h"
#include "tests/support/TempFolder.h"
#include "world/PPhysicData.h"
#include "world/PPhysicsWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Comparisons such as < and > are false for NaN, and infinity times zero is NaN, so both values
// expose range checks and products that assume finite input.
constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Where the small level's crates stand: far from the player car, which starts
// at (-20, -80) facing +x (heading 0).
const D3DXVECTOR3 kFarCrate(100.0f, 50.0f, 0.0f);
// The crates stand 200 units apart, so a 100-unit ray aimed at one of them cannot reach the
// other's loaded place.
const D3DXVECTOR3 kOtherCrate(-100.0f, 50.0f, 0.0f);

// A crate: a 2-unit cube of one part box around its position, with a
// triangle that spans the cube.
MeshFileBuilder::Node CrateNode()
{
    MeshFileBuilder::Node node = MeshFileBuilder::Triangle("crate");
    node.vertices = {FixtureVertex(-1.0f, -1.0f, -1.0f), FixtureVertex(1.0f, 1.0f, 1.0f),
                     FixtureVertex(1.0f, -1.0f, 0.0f)};
    // The second vector is a half size: a box with 1.0 here spans from -1 to +1, which is why the
    // rays below stop 1 unit short of a crate's centre.
    node.partBoxes.push_back({D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(1.0f, 1.0f, 1.0f)});
    return node;
}

// The direction is stored as given, without normalising, so that zero and NaN directions reach the
// level unchanged.
CPRayQuery Ray(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, float length)
{
    CPRayQuery query;
    query.origin = origin;
    query.direction = direction;
    query.length = length;
    return query;
}

// True when `object` is `root` or lies below it.
bool IsPartOf(const CPGameObject* object, const CPGameObject* root)
{
    // A ray can report a part of a car instead of the car itself, so the search climbs the parents
    // until it meets the root. A null object ends the loop at once and gives false. The const_cast
    // is there because the counted pointer takes a non-const object.
    for (CPRefPtrT<CPGameObject> at(const_cast<CPGameObject*>(object)); at.IsSet();
         at = at->GetParent())
    {
        if (at.Get() == root)
            return true;
    }
    return false;
}

// Counts instead of searching, so that an object listed twice shows up as 2.
std::size_t CountOf(const CPGameObject::ObjectList& objects, const CPGameObject* object)
{
    return static_cast<std::size_t>(std::count_if(objects.begin(), objects.end(),
                                                  [object](const CPRefPtrT<CPGameObject>& entry)
                                                  { return entry.Get() == object; }));
}

// The small level with two crates, loaded on the test's physics world with
// the player car "jeep"; extra opponent starts make traffic cars.
class LevelQueriesTest : public testing::Test
{
protected:
    LevelQueriesTest()
    {
        level->SetClock([] { return DWORD{1234}; });
    }
    ~LevelQueriesTest() override
    {
        // The second list refers to crates that handMade owns, so its entries are dropped while
        // those crates still exist. The level is then destroyed in the body, before any other
        // member goes.
        g_AIManager = nullptr;
        level->GetSecondObjects().clear();
        level.reset();
    }

    // Loads the small level with the crates and `extraOpponents` more
    // opponent starts (their cars are traffic from the sixth car on).
    void Load(int extraOpponents = 0)
    {
        // The small level brings two opponents of its own, so the extra ones are numbered from 3.
        // With i = 1 the start is "enemy4" at x = -70 and its car comes from tvr4_enemy.rdf. All
        // files have to be written before the level loads.
        LevelFileBuilder file = LevelFileBuilder::SmallLevel();
        file.Add({"crate1", kFarCrate}).Add({"crate2", kOtherCrate});
        for (int i = 0; i < extraOpponents; ++i)
        {
            const int number = 3 + i;
            file.Add({"enemy" + std::to_string(number),
                      D3DXVECTOR3(-60.0f - 10.0f * static_cast<float>(i), 40.0f, 0.5f)});
            folder.WriteFile("Data/Meshes/tvr" + std::to_string(number) + "_enemy.rdf",
                             "type=car.p3d\ndescription=car.xml\n");
        }
        LevelFileBuilder::WriteSmallLevel(folder, file);
        folder.WriteFile(
            "Data/Meshes/crate.msh",
            MeshFileBuilder(MeshFileBuilder::Variant::kPlain).Add(CrateNode()).Bytes());
        folder.WriteFile("Data/Meshes/crate.rdf", "type=crate.msh\n");
        ASSERT_TRUE(level->Load(LevelFileBuilder::kSmallLevelName, false, false));
    }

    // A hand-made crate, owned by the test.
    CPGameObject* MakeCrate(const std::string& name, const D3DXVECTOR3& position)
    {
        // Each crate has its own allocation, so the returned pointer stays valid when the vector
        // grows.
        auto& crate = handMade.emplace_back(std::make_unique<CPGameObject>(name));
        crate->AddPartBox(
            CPOrientedBox(D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(1.0f, 1.0f, 1.0f)));
        Move(*crate, position);
        return crate.get();
    }
    // Updating the transforms brings the object's boxes to the new position. The level's tree is
    // not rebuilt, so it still holds a loaded crate at its old place.
    static void Move(CPGameObject& object, const D3DXVECTOR3& position)
    {
        object.SetPosition(position.x, position.y, position.z);
        object.UpdateTransforms();
    }
    // The result of the lookup is dereferenced unchecked, so Load has to have run with the crates
    // in the level.
    CPGameObject& Crate(const char* name) const { return *level->FindObject(name); }
    CPVehicle& Player() const { return *level->GetPlayerCar(); }
    // The centre of the player car's pick shapes.
    D3DXVECTOR3 PlayerCentre() const { return Player().GetPartsBox().centre; }

    TempFolder folder;
    RenderTestHost host;
    ScopedRuntime runtime;
    CPSceneLoader loader;
    CPPhysicsWorld world;
    CPGameState gameState;
    // Members are built in this order: the globals refer to the three objects above them, and the
    // level comes last, when everything it reaches through those globals exists.
    ScopedLevelGlobals globals{loader, world, gameState};
    std::vector<std::unique_ptr<CPGameObject>> handMade;
    std::unique_ptr<CPLevel> level = std::make_unique<CPLevel>();
};

} // namespace

TEST_F(LevelQueriesTest, RayFarFromThePlayerCarMeetsOnlyTheTree)
{
    Load();
    // A second-list crate and the moved crate1 stand on the ray before crate2,
    // which is where the tree was built.
    level->GetSecondObjects().emplace_back(
        MakeCrate("second", kOtherCrate + D3DXVECTOR3(0, 20, 0)));
    // Going down from y = 80, the ray passes the second-list crate at 70 and crate1 at 60 before
    // crate2 at 50. Hitting either of those would give a length of 9 or 19. The expected 29 is the
    // 30 units to crate2's centre less its half size, so only the tree was asked.
    Move(Crate("crate1"), kOtherCrate + D3DXVECTOR3(0.0f, 10.0f, 0.0f));

    CPRayQuery query =
        Ray(kOtherCrate + D3DXVECTOR3(0.0f, 30.0f, 0.0f), {0.0f, -1.0f, 0.0f}, 100.0f);
    EXPECT_TRUE(level->CrossRay(query));
    EXPECT_EQ(query.hitObject.Get(), &Crate("crate2"));
    EXPECT_NEAR(query.length, 29.0f, 1e-3f);
    EXPECT_NEAR(query.hitPoint.y, kOtherCrate.y + 1.0f, 1e-3f);
    EXPECT_FLOAT_EQ(query.hitPoint.x, kOtherCrate.x);
}

TEST_F(LevelQueriesTest, RayNearThePlayerCarAlsoMeetsTheDynamicAndSecondObjects)
{
    Load();
    const D3DXVECTOR3 car = PlayerCentre();
    CPGameObject* second = MakeCrate("second", car + D3DXVECTOR3(0.0f, 20.0f, 0.0f));
    level->GetSecondObjects().emplace_back(second);
    // Moved after the tree was built: only the object stage sees it there.
    Move(Crate("crate1"), car + D3DXVECTOR3(0.0f, 10.0f, 0.0f));
    const D3DXVECTOR3 origin = car + D3DXVECTOR3(0.0f, 30.0f, 0.0f);

    // The ray starts 30 above the car's centre and is 25 long, so it covers both crates but ends 5
    // above that centre. The second-list crate is nearer: its top is at 21, and 30 - 21 = 9.
    CPRayQuery toSecond = Ray(origin, {0.0f, -1.0f, 0.0f}, 25.0f);
    EXPECT_TRUE(level->CrossRayExceptPlayer(toSecond));
    EXPECT_EQ(toSecond.hitObject.Get(), second);
    EXPECT_NEAR(toSecond.length, 9.0f, 1e-3f);

    CPRayQuery toCrate = Ray(origin, {0.0f, -1.0f, 0.0f}, 100.0f);
    // With the second list empty, the next thing on the ray is crate1, whose top is at 11, so the
    // length is 30 - 11 = 19. The car lies further along and must not win.
    level->GetSecondObjects().clear();
    EXPECT_TRUE(level->CrossRay(toCrate));
    EXPECT_EQ(toCrate.hitObject.Get(), &Crate("crate1"));
    EXPECT_NEAR(toCrate.length, 19.0f, 1e-3f);
}

TEST_F(LevelQueriesTest, RayFromThePlayerCarAlongItsHeadingTestsItOnlyInCrossRay)
{
    Load();
    ASSERT_NEAR(level->GetPlayerHeading(), 0.0f, 1e-3f);
    // The ray starts 8 units behind the car's centre and runs along its heading, so it meets the
    // rear face, the smallest x of the parts box.
    const D3DXVECTOR3 origin = PlayerCentre() - D3DXVECTOR3(8.0f, 0.0f, 0.0f);
    const D3DXVECTOR3 heading(1.0f, 0.0f, 0.0f);
    const float rear = Player().GetPartsBox().minimum.x;

    CPRayQuery withPlayer = Ray(origin, heading, 100.0f);
    EXPECT_TRUE(level->CrossRay(withPlayer));
    EXPECT_TRUE(IsPartOf(withPlayer.hitObject.Get(), &Player()));
    EXPECT_NEAR(withPlayer.hitPoint.x, rear, 1e-3f);
    EXPECT_NEAR(withPlayer.length, rear - origin.x, 1e-3f);

    // A miss leaves the length as it was and puts the hit point at the ray's end, here 100 units
    // ahead of the origin.
    CPRayQuery withoutPlayer = Ray(origin, heading, 100.0f);
    EXPECT_FALSE(level->CrossRayExceptPlayer(withoutPlayer));
    EXPECT_FALSE(withoutPlayer.hitObject.IsSet());
    EXPECT_FLOAT_EQ(withoutPlayer.length, 100.0f);
    EXPECT_FLOAT_EQ(withoutPlayer.hitPoint.x, origin.x + 100.0f);
}

TEST_F(LevelQueriesTest, DegenerateRaysNearThePlayerCarHitNothingAndStayFinite)
{
    Load();
    const D3DXVECTOR3 origin = PlayerCentre() - D3DXVECTOR3(4.0f, 0.0f, 0.0f);
    struct Case
    {
        D3DXVECTOR3 direction;
        float length;
    };
    // A ray with no direction or no length has its end at its origin, and the hit point must equal
    // that origin exactly. The zero direction with infinite length is the hard case, since
    // multiplying the two would give NaN.
    const Case cases[] = {
        {{0.0f, 0.0f, 0.0f}, 0.0f}, {{0.0f, 0.0f, 0.0f}, 100.0f}, {{0.0f, 0.0f, 0.0f}, kInfinity},
        {{1.0f, 0.0f, 0.0f}, 0.0f}, {{0.0f, 0.0f, 0.0f}, -5.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "length " << c.length << ", x " << c.direction.x);
        for (const bool withPlayer : {true, false})
        {
            CPRayQuery query = Ray(origin, c.direction, c.length);
            EXPECT_FALSE(withPlayer ? level->CrossRay(query) : level->CrossRayExceptPlayer(query));
            EXPECT_EQ(query.hitPoint, origin);
        }
    }

    CPRayQuery notANumber = Ray(origin, {kNaN, 0.0f, 0.0f}, 10.0f);
    EXPECT_FALSE(level->CrossRay(notANumber));
}

TEST_F(LevelQueriesTest, QuadLevelsSkipTheTree)
{
    Load();
    const std::int32_t previous = g_QuadLevels;
    // The global is switched on only after loading, so the tree exists and is merely passed over.
    // It is put back before the checks, so that later tests see the old value.
    g_QuadLevels = 1;
    CPRayQuery query = Ray(kFarCrate + D3DXVECTOR3(0.0f, 10.0f, 0.0f), {0.0f, -1.0f, 0.0f}, 100.0f);
    const bool hit = level->CrossRay(query);
    CPGameObject::ObjectList near;
    level->CollectNearbyObjects(kFarCrate, 0.5f, near);
    std::vector<CPOrientedBox> boxes;
    level->CollectCollisionBoxes(boxes);
    g_QuadLevels = previous;

    EXPECT_FALSE(hit);
    // With the tree skipped the ray meets nothing and ends at 50 + 10 - 100 = -40, which is 90
    // below the crate.
    EXPECT_FLOAT_EQ(query.hitPoint.y, kFarCrate.y - 90.0f);
    // The grid and the dynamic objects still know the crate.
    EXPECT_EQ(CountOf(near, &Crate("crate1")), 1u);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LevelQueriesTest, HitsCarMeetsOpponentsAndTheCameraTargetOnly)
{
    Load();
    ASSERT_GE(level->GetOpponents().size(), 1u);
    CPVehicle& opponent = *level->GetOpponents()[0];
    const D3DXVECTOR3 centre = opponent.GetPartsBox().centre;

    // The expected length is the 20 units to the opponent's centre less the distance from that
    // centre to its top.
    CPRayQuery toOpponent =
        Ray(centre + D3DXVECTOR3(0.0f, 20.0f, 0.0f), {0.0f, -1.0f, 0.0f}, 100.0f);
    EXPECT_TRUE(level->HitsCar(toOpponent));
    EXPECT_TRUE(IsPartOf(toOpponent.hitObject.Get(), &opponent));
    EXPECT_NEAR(toOpponent.length, 20.0f - (opponent.GetPartsBox().maximum.y - centre.y), 1e-3f);

    CPRayQuery toPlayer = Ray(PlayerCentre() - D3DXVECTOR3(8.0f, 0.0f, 0.0f), {1, 0, 0}, 100.0f);
    EXPECT_TRUE(level->HitsCar(toPlayer));
    EXPECT_TRUE(IsPartOf(toPlayer.hitObject.Get(), &Player()));
    // The player's car was hit only as the camera's target. Once the target is cleared, the same
    // ray passes it.
    level->SetCameraTarget(nullptr);
    CPRayQuery untargeted = Ray(PlayerCentre() - D3DXVECTOR3(8.0f, 0.0f, 0.0f), {1, 0, 0}, 100.0f);
    EXPECT_FALSE(level->HitsCar(untargeted));

    // The same query is used twice: HitsCar ignores the crate and must leave the ray long enough
    // for CrossRay to find it afterwards.
    CPRayQuery toCrate = Ray(kFarCrate + D3DXVECTOR3(0.0f, 10.0f, 0.0f), {0, -1, 0}, 100.0f);
    EXPECT_FALSE(level->HitsCar(toCrate));
    EXPECT_TRUE(level->CrossRay(toCrate));
}

TEST_F(LevelQueriesTest, NearbyObjectsAreFoundAroundThePointOnceEach)
{
    Load();
    // Moved after the tree was built, far from the player car.
    const D3DXVECTOR3 moved = kFarCrate + D3DXVECTOR3(0.0f, 20.0f, 0.0f);
    Move(Crate("crate1"), moved);
    CPGameObject* second = MakeCrate("second", moved + D3DXVECTOR3(3.0f, 0.0f, 0.0f));
    level->GetSecondObjects().emplace_back(second);

    // The list starts with one entry to show that the search appends. Its centre is 3 units away,
    // outside the radius of 2.5, but the crate reaches in to 2 units and is found. An entry
    // already in the list does not stop it from being added again, so the total is three.
    CPGameObject::ObjectList near{second};
    level->CollectNearbyObjects(moved, 2.5f, near);
    EXPECT_EQ(CountOf(near, &Crate("crate1")), 1u);
    EXPECT_EQ(CountOf(near, second), 2u); // the caller's entry stays
    EXPECT_EQ(CountOf(near, &Player()), 0u);
    EXPECT_EQ(near.size(), 3u);

    CPGameObject::ObjectList atTreeCrate;
    level->CollectNearbyObjects(kOtherCrate, 0.5f, atTreeCrate);
    ASSERT_EQ(atTreeCrate.size(), 1u);
    EXPECT_EQ(atTreeCrate[0].Get(), &Crate("crate2"));

    CPGameObject::ObjectList atPlayer;
    level->CollectNearbyObjects(Player().GetPosition(), 1.0f, atPlayer);
    EXPECT_EQ(CountOf(atPlayer, &Player()), 1u);
}

TEST_F(LevelQueriesTest, NearbySearchesOutsideOrAcrossTheGridStayInIt)
{
    Load();
    struct Case
    {
        D3DXVECTOR3 point;
        float radius;
        std::size_t crates;
    };
    // Points far off the level and radii that are negative, infinite or NaN find no crate, while
    // huge finite radii find both. Only the crates are counted, because a large search may also
    // return cars.
    const Case cases[] = {
        {{-1e30f, 0.0f, 0.0f}, 5.0f, 0},     {{1e9f, -1e9f, 0.0f}, 5.0f, 0},
        {{0.0f, 0.0f, 0.0f}, 1e6f, 2},       {{0.0f, 0.0f, 0.0f}, 1e30f, 2},
        {{0.0f, 0.0f, 0.0f}, kInfinity, 0},  {{0.0f, 0.0f, 0.0f}, kNaN, 0},
        {{kNaN, 0.0f, 0.0f}, 10.0f, 0},      {{0.0f, 0.0f, 0.0f}, -1.0f, 0},
        {{1600.0f, 1600.0f, 0.0f}, 5.0f, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y << " r " << c.radius);
        CPGameObject::ObjectList near;
        level->CollectNearbyObjects(c.point, c.radius, near);
        EXPECT_EQ(CountOf(near, &Crate("crate1")) + CountOf(near, &Crate("crate2")), c.crates);
    }
}

TEST_F(LevelQueriesTest, WithoutAPlayerCarQueriesUseTheTreeAndTheSecondList)
{
    // The name has to be set before loading, since that is when the level looks for the player's
    // car. Here it finds none, so Player and PlayerCentre cannot be used in this test.
    gameState.SetPlayerName("nocar");
    Load();
    ASSERT_EQ(level->GetPlayerCar(), nullptr);
    CPGameObject* second = MakeCrate("second", kFarCrate + D3DXVECTOR3(0.0f, 5.0f, 0.0f));
    level->GetSecondObjects().emplace_back(second);

    // The second-list crate's top at y = 56 is nearer to the ray's start than crate1's at 51, yet
    // crate1 is expected: without a player car, CrossRay does not look at the second list.
    CPRayQuery query = Ray(kFarCrate + D3DXVECTOR3(0.0f, 10.0f, 0.0f), {0.0f, -1.0f, 0.0f}, 100.0f);
    EXPECT_TRUE(level->CrossRay(query));
    EXPECT_EQ(query.hitObject.Get(), &Crate("crate1"));
    EXPECT_NEAR(query.hitPoint.y, kFarCrate.y + 1.0f, 1e-3f);

    // The point at y = 52.5 lies 1.5 from both crates, within the radius of 2, and this search
    // does include the second list.
    CPGameObject::ObjectList near;
    level->CollectNearbyObjects(kFarCrate + D3DXVECTOR3(0.0f, 2.5f, 0.0f), 2.0f, near);
    EXPECT_EQ(CountOf(near, &Crate("crate1")), 1u);
    EXPECT_EQ(CountOf(near, second), 1u);

    const int references = second->GetRefCount();
    const std::size_t objects = g_ObjectRegistry().size();
    level->FirePlayerWeapon(second, kFarCrate);
    EXPECT_EQ(second->GetRefCount(), references) << "the target is let go";
    EXPECT_EQ(g_ObjectRegistry().size(), objects) << "nothing was fired";
}

TEST_F(LevelQueriesTest, PlayerMovingBackwardsComparesItsHeadingWithTheTrack)
{
    Load();
    ASSERT_NEAR(level->GetPlayerHeading(), 0.0f, 1e-3f);
    struct Case
    {
        float track;
        bool reversed;
        bool backwards;
    };
    const float turn = 6.2831855f;
    // The heading is 0, so the player goes backwards when the track points more than a quarter
    // turn (1.5708) away on either side: 1.5 is still forwards, 1.6 is not. Reversing swaps the
    // answer and whole turns make no difference. A track direction that is not finite gives false,
    // even on a reversed track.
    const Case cases[] = {
        {3.14f, false, true},
        {3.14f, true, false},
        {0.0f, false, false},
        {0.0f, true, true},
        {1.5f, false, false}, // 4.78 from the heading
        {1.6f, false, true},  // 4.68
        {4.6f, false, true},  // 1.68
        {4.8f, false, false}, // 1.48
        {-1.6f, false, true},
        {-1.5f, false, false},
        {3.14f + 3.0f * turn, false, true},
        {3.14f - 3.0f * turn, false, true},
        {0.1f - 5.0f * turn, false, false},
        {kNaN, false, false},
        {kInfinity, false, false},
        {-kInfinity, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "track " << c.track << ", reversed " << c.reversed);
        level->SetTrackDirection(c.track);
        level->SetReversed(c.reversed);
        EXPECT_EQ(level->IsPlayerMovingBackwards(), c.backwards);
    }
}

TEST_F(LevelQueriesTest, TrafficCarsAfterTheFirstFiveAreResetAboveTheirPlace)
{
    Load(5);
    const std::vector<CPRefPtrT<CPVehicle>>& cars = level->GetOpponents();
    ASSERT_EQ(cars.size(), 7u);
    for (const CPRefPtrT<CPVehicle>& car : cars)
    {
        ASSERT_NE(car->GetPhysicData()->GetRigidBody(), nullptr);
        const D3DXVECTOR3 at = car->GetPosition();
        // Every car gets a state that a reset would change: raised to 10, hidden, unpickable,
        // moving, spinning and asleep. Cars that must be left alone can then be told from those
        // that were reset.
        car->SetPosition(at.x, at.y, 10.0f);
        car->UpdateTransforms();
        car->SetVisible(false);
        car->SetPickable(false);
        PhysicsKitRigidBody& body = *car->GetPhysicData()->GetRigidBody();
        body.SetVelocity({5.0f, 0.0f, 0.0f});
        body.SetAngularMomentum({0.0f, 0.0f, 1.0f});
        body.SetActive(false);
    }
    std::vector<D3DXVECTOR3> before;
    for (const CPRefPtrT<CPVehicle>& car : cars)
        before.push_back(car->GetPosition());
    // Cleared here so that the flag seen afterwards can only come from ResetTraffic.
    level->ClearTrafficReset();
    ASSERT_FALSE(level->IsTrafficReset());

    level->ResetTraffic();

    EXPECT_TRUE(level->IsTrafficReset());
    for (std::size_t i = 0; i < cars.size(); ++i)
    {
        SCOPED_TRACE(i);
        const CPVehicle& car = *cars[i];
        const PhysicsKitRigidBody& body = *car.GetPhysicData()->GetRigidBody();
        // Seven cars are loaded, so those at index 5 and 6 are traffic. They keep x and y, come to
        // rest at height 3 and are shown, pickable and active again.
        const bool traffic = i >= 5;
        EXPECT_EQ(car.GetPosition(), D3DXVECTOR3(before[i].x, before[i].y, traffic ? 3.0f : 10.0f));
        EXPECT_FLOAT_EQ(body.GetPosition().z, traffic ? 3.0f : 10.0f);
        EXPECT_FLOAT_EQ(body.GetVelocity().x, traffic ? 0.0f : 5.0f);
        EXPECT_FLOAT_EQ(body.GetAngularMomentum().z, traffic ? 0.0f : 1.0f);
        EXPECT_EQ(body.IsActive(), traffic);
        EXPECT_EQ(car.IsVisible(), traffic);
        EXPECT_EQ(car.IsPickable(), traffic);
        EXPECT_FALSE(car.AreTransformsDirty());
    }
}

TEST_F(LevelQueriesTest, ResetTrafficLeavesTheRollingPlayerCarAlone)
{
    const std::int32_t rolling = g_Rolling;
    // The flag matters while the level loads, when it puts the player's car at the end of the
    // opponents' list. A failed assertion in Load returns only from Load, so the old value is
    // restored either way.
    g_Rolling = 1;
    Load(5);
    g_Rolling = rolling;
    const std::vector<CPRefPtrT<CPVehicle>>& cars = level->GetOpponents();
    ASSERT_EQ(cars.size(), 8u);
    // At index 7 the player's car is past the first five, so its place in the list alone would
    // make it traffic.
    ASSERT_EQ(cars.back().Get(), &Player());
    const D3DXVECTOR3 start = Player().GetPosition();

    level->ResetTraffic();

    EXPECT_EQ(Player().GetPosition(), start);
    EXPECT_FLOAT_EQ(cars[6]->GetPosition().z, 3.0f);
}

TEST_F(LevelQueriesTest, ResetTrafficSetsTheManagersTrafficFlagByItsCount)
{
    Load();
    level->ResetTraffic(); // no manager
    CPAIManager manager;
    // The manager lives on this test's stack, so the global pointer has to be cleared before the
    // test ends.
    g_AIManager = &manager;
    manager.SetTrafficCount(2);
    manager.SetTrafficFlag(false);
    level->ResetTraffic();
    EXPECT_TRUE(manager.GetTrafficFlag());

    manager.SetTrafficCount(0);
    level->ResetTraffic();
    EXPECT_FALSE(manager.GetTrafficFlag());
    g_AIManager = nullptr;
}

TEST_F(LevelQueriesTest, CollisionBoxesAreThePartBoxesOfCollidableTreeObjects)
{
    Load();
    std::vector<CPOrientedBox> boxes;
    level->CollectCollisionBoxes(boxes);
    ASSERT_EQ(boxes.size(), 2u);
    // The order of the boxes is not part of the check, so their centres are sorted before
    // comparing: -100 first, then 100.
    std::vector<float> xs;
    for (const CPOrientedBox& box : boxes)
    {
        EXPECT_FLOAT_EQ(box.GetMax().x - box.GetMin().x, 2.0f);
        xs.push_back((box.GetMin().x + box.GetMax().x) * 0.5f);
    }
    std::sort(xs.begin(), xs.end());
    EXPECT_FLOAT_EQ(xs[0], kOtherCrate.x);
    EXPECT_FLOAT_EQ(xs[1], kFarCrate.x);

    Crate("crate1").SetPickable(false);
    // The box already in the list stays at index 0, because the call appends. Crate1 is no longer
    // pickable and adds nothing, which leaves crate2's box at index 1.
    std::vector<CPOrientedBox> collidable{CPOrientedBox()};
    level->CollectCollisionBoxes(collidable);
    ASSERT_EQ(collidable.size(), 2u);
    EXPECT_FLOAT_EQ((collidable[1].GetMin().x + collidable[1].GetMax().x) * 0.5f, kOtherCrate.x);
}
