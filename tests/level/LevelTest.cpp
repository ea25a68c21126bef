/*
 * Loads a small level from a temporary game folder, then checks what the load, a reload, a stop
 * and the end of the level leave behind, and how level and object names are parsed. Each fixture
 * test calls the load on one shared level object and reads the outcome through the level's
 * getters, the physics world, the game state, the log and globals such as the current level and
 * camera. Tests that need other input overwrite files in the folder first, because the next load
 * reads them from disk. Weak references taken before a reload, stop or reset show whether the old
 * objects were really deleted, since they read as null once their object is gone.
 */
#include "level/PLevel.h"

#include "Render/PQuadNode.h"
#include "Render/PRender.h"
#include "Render/PRenderObject.h"
#include "Render/PSceneLoader.h"
#include "career/PGameState.h"
#include "core/ConfigSettings.h"
#include "core/Globals.h"
#include "core/PLog.h"
#include "core/PWeakRef.h"
#include "core/Random.h"
#include "level/LevelObjectNames.h"
#include "level/PAIManager.h"
#include "level/PCamera.h"
#include "level/PLevelBranch.h"
#include "tests/support/CarDescriptionBuilder.h"
#include "tests/support/LevelFileBuilder.h"
#include "tests/support/MeshFileBuilder.h"
#include "tests/support/RenderTestHost.h"
#include "tests/support/ScopedLevelGlobals.h"
#include "tests/support/ScopedRuntime.h"
#include "tests/support/TempFolder.h"
#include "world/PPhysicsWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

// The host's shared objects for a level: game folder, renderer, task list,
// scene loader, physics world and game state with the player car "jeep".
class LevelTest : public testing::Test
{
protected:
    // The log is cleared so that report checks see nothing left by an earlier test. The level file
    // and its scenes must be on disk before any load, and the clock is pinned to 1234 so that the
    // random seed taken from it can be repeated.
    LevelTest()
    {
        GetLog().ClearReports();
        LevelFileBuilder::WriteSmallLevel(folder);
        level->SetClock([] { return DWORD{1234}; });
    }
    // Ends the level while the renderer, world and game state it works with still exist. Tests may
    // have reset the pointer themselves, in which case this does nothing.
    ~LevelTest() override { level.reset(); }

    // Loads the level file as it is on disk at the moment, so a preceding WriteLevel takes effect.
    // Calling it again on a loaded level is a reload.
    bool LoadSmallLevel(bool singleRace = false, bool timeAttack = false)
    {
        return level->Load(LevelFileBuilder::kSmallLevelName, singleRace, timeAttack);
    }
    // Replaces the small level's own file, which lets LoadSmallLevel pick up the new bytes under
    // the same name.
    void WriteLevel(const std::string& bytes) const
    {
        folder.WriteFile(std::string("Data/Levels/") + LevelFileBuilder::kSmallLevelName + ".lvl",
                         bytes);
    }
    // Takes a snapshot in a fixed order: dynamic objects, numbered objects, level mesh, road. Two
    // snapshots can therefore be compared index by index. The references are weak so that the
    // snapshot itself keeps nothing alive; cars are not part of it.
    std::vector<CPWeakRef<CPGameObject>> LoadedObjects() const
    {
        std::vector<CPWeakRef<CPGameObject>> objects;
        for (const CPRefPtrT<CPGameObject>& object : level->GetDynamicObjects())
            objects.emplace_back(object.Get());
        for (const CPLevel::NumberedObject& numbered : level->GetNumberedObjects())
            objects.emplace_back(numbered.object.Get());
        objects.emplace_back(level->GetLevelMesh());
        objects.emplace_back(level->GetRoadObject());
        return objects;
    }

    // The order of these members matters, as they are built from top to bottom and destroyed in
    // reverse. The globals take references to the loader, world and game state and so follow them,
    // and the level comes last because it needs all the others in place.
    TempFolder folder;
    RenderTestHost host;
    ScopedRuntime runtime;
    CPSceneLoader loader;
    CPPhysicsWorld world;
    CPGameState gameState;
    ScopedLevelGlobals globals{loader, world, gameState};
    std::unique_ptr<CPLevel> level = std::make_unique<CPLevel>();
};

// The fatal check on null leaves only this helper, not the calling test, so a missing object is
// reported and the test carries on with its next line.
void ExpectPlacedAt(const CPGameObject* object, const D3DXVECTOR3& position)
{
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetPosition(), position);
    EXPECT_TRUE(object->IsActive());
    EXPECT_TRUE(object->IsStatic());
    EXPECT_TRUE(object->IsPickable());
}

} // namespace

// Construction alone makes the level current, without a load, and its end must clear the global
// again or later users would follow a dangling pointer.
TEST_F(LevelTest, IsTheCurrentLevelForItsLife)
{
    EXPECT_EQ(g_CurrentLevel, level.get());
    EXPECT_EQ(level->GetTypeName(), "CPLevel");
    level.reset();
    EXPECT_EQ(g_CurrentLevel, nullptr);
}

TEST_F(LevelTest, SmallLevelLoadsEveryObjectWhereItBelongs)
{
    ASSERT_TRUE(LoadSmallLevel());
    EXPECT_EQ(level->GetLevelNumber(), 1);
    EXPECT_EQ(level->GetDynamicObjects().size(), 5u);
    ExpectPlacedAt(level->FindObject("house1"), {50.0f, 20.0f, 0.0f});
    ExpectPlacedAt(level->FindObject("house2"), {-50.0f, 20.0f, 0.0f});
    // With w at 0 this is a half turn about z. The opposite signs would describe the same
    // rotation, but the exact comparison also pins the sign.
    EXPECT_EQ(level->FindObject("house2")->GetRotation(), D3DXQUATERNION(0.0f, 0.0f, -1.0f, 0.0f));
    ExpectPlacedAt(level->FindObject("arrow_blue1"), {60.0f, -80.0f, 0.0f});
    ASSERT_EQ(level->GetArrowObjects().size(), 1u);
    EXPECT_EQ(level->GetArrowObjects()[0].Get(), level->FindObject("arrow_blue1"));

    ASSERT_EQ(level->GetCheckpoints().size(), 2u);
    EXPECT_EQ(level->GetCheckpoints()[0].object.Get(), level->FindObject("checkpoint1,20"));
    // The time is 9 plus the number after the comma in the name: "checkpoint1,20" gives 20 + 9 =
    // 29, and 39 for the second one means a 30.
    EXPECT_FLOAT_EQ(level->GetCheckpoints()[0].time, 29.0f);
    EXPECT_EQ(level->GetCheckpoints()[0].object->GetLoadName(), "checkpoint.rdf");
    EXPECT_FLOAT_EQ(level->GetCheckpoints()[1].time, 39.0f);
    EXPECT_EQ(level->GetCheckpoints()[1].object->GetLoadName(), "checkpoint_a.rdf");
    // As -1 is no valid index, it marks that a fresh load has no last checkpoint yet.
    EXPECT_EQ(level->GetLastCheckpoint(), -1);

    ASSERT_EQ(level->GetNumberedObjects().size(), 1u);
    // A numbered object's scene comes from the part of its name after the underscore, here "flag".
    // It is loaded and placed but starts out hidden.
    const CPLevel::NumberedObject& flag = level->GetNumberedObjects()[0];
    EXPECT_EQ(flag.number, 1);
    EXPECT_EQ(flag.numberText, "1");
    EXPECT_EQ(flag.object->GetLoadName(), "flag.rdf");
    EXPECT_FALSE(flag.object->IsVisible());
    EXPECT_EQ(flag.object->GetPosition(), D3DXVECTOR3(10.0f, 10.0f, 0.0f));

    // The key is the name without its "src_" prefix.
    ASSERT_EQ(level->GetSourcePoints().count("garage"), 1u);
    EXPECT_EQ(level->GetSourcePoints().at("garage"), D3DXVECTOR3(30.0f, 30.0f, 1.0f));
    ASSERT_TRUE(level->HasPlayerStart());
    EXPECT_EQ(level->GetPlayerStart().position, D3DXVECTOR3(-20.0f, -80.0f, 0.5f));
    EXPECT_EQ(level->GetOpponentStarts().size(), 2u);
    EXPECT_EQ(level->GetStartPoint(), D3DXVECTOR3(0.0f, -80.0f, 0.0f));
    // The direction is not normalised, it keeps a length of 12, so code that needs a unit vector
    // has to normalise it first.
    EXPECT_EQ(level->GetStartDirection(), D3DXVECTOR3(0.0f, 12.0f, 0.0f));
    EXPECT_EQ(level->GetPlayerCarName(), "jeep");
    EXPECT_EQ(level->GetLevelMesh()->GetLoadName(), "level1.rdf");
}

TEST_F(LevelTest, SmallLevelKeepsItsThreeTrackSplinesOnTheRoad)
{
    ASSERT_TRUE(LoadSmallLevel());
    ASSERT_NE(level->GetPathSpline().Get(), nullptr);
    ASSERT_NE(level->GetLeftSpline().Get(), nullptr);
    ASSERT_NE(level->GetRightSpline().Get(), nullptr);
    EXPECT_EQ(level->GetPathSpline().Get()->GetSplineName(), "c_path");
    EXPECT_EQ(level->GetLeftSpline().Get()->GetSplineName(), "left");
    EXPECT_EQ(level->GetRightSpline().Get()->GetSplineName(), "right");
    EXPECT_GT(level->GetPathSpline().Get()->GetLineCount(), 50);
    // Right after a load the nearest line is the first one of the path, so code that follows it
    // has a defined place to start from.
    EXPECT_EQ(level->GetNearestPathLine(), level->GetPathSpline().Get()->GetFirstLine());
    // Asked from 5 units up, the ground is found at 0. The path line below must lie at the same
    // height, within a thousandth.
    EXPECT_NEAR(world.GetGroundHeight(D3DXVECTOR3(10.0f, 10.0f, 5.0f)), 0.0f, 1e-3f);
    EXPECT_NEAR(level->GetNearestPathLine()->start.z, 0.0f, 1e-3f);
}

TEST_F(LevelTest, ChaseCameraAndSpatialTreeBelongToTheLoad)
{
    ASSERT_TRUE(LoadSmallLevel());
    ASSERT_NE(level->GetCamera(), nullptr);
    ASSERT_NE(level->GetTree(), nullptr);
    EXPECT_EQ(level->GetQuadTree(), nullptr);
    EXPECT_EQ(g_CurrentCamera, &level->GetCamera()->GetMainView());
    EXPECT_EQ(level->GetCamera()->GetTree(), level->GetTree());
    EXPECT_EQ(level->GetCamera()->GetMode(), CPCamera::kMainViewMode);
    // The tree must hold exactly the dynamic objects. The walk keeps its own stack of branches,
    // collects from the leaves and pushes both children of an inner branch.
    std::vector<CPGameObject*> expected;
    for (const CPRefPtrT<CPGameObject>& object : level->GetDynamicObjects())
        expected.push_back(object.Get());
    std::vector<CPGameObject*> inTree;
    std::vector<const CPLevelBranch*> branches = {level->GetTree()};
    while (!branches.empty())
    {
        const CPLevelBranch* branch = branches.back();
        branches.pop_back();
        if (branch->IsLeaf())
        {
            for (CPGameObject* object : branch->GetObjects())
                inTree.push_back(object);
        }
        else
        {
            branches.insert(branches.end(), {branch->GetFirstChild(), branch->GetSecondChild()});
        }
    }
    // The order of the leaves says nothing, so both lists are sorted by address. Comparing whole
    // lists then catches a missing object as well as one entered in two leaves.
    std::sort(expected.begin(), expected.end());
    std::sort(inTree.begin(), inTree.end());
    EXPECT_EQ(inTree, expected);

    // A reload replaces both camera and tree; the weak references prove the old ones deleted, and
    // the global must point at the new camera's view rather than the old one's.
    const CPWeakRef<CPCamera> first(level->GetCamera());
    const CPWeakRef<CPLevelBranch> firstTree(level->GetTree());
    ASSERT_TRUE(LoadSmallLevel());
    EXPECT_EQ(first.Get(), nullptr);
    EXPECT_EQ(firstTree.Get(), nullptr);
    EXPECT_EQ(g_CurrentCamera, &level->GetCamera()->GetMainView());
    // A stop drops the tree but keeps the camera, so the camera's own link to the tree has to be
    // cleared too, or it would point at a deleted branch.
    level->Stop();
    EXPECT_EQ(level->GetTree(), nullptr);
    EXPECT_EQ(level->GetCamera()->GetTree(), nullptr);
    level.reset();
    EXPECT_EQ(g_CurrentCamera, nullptr);
}

TEST_F(LevelTest, QuadLevelsBuildTheQuadtreeInsteadOfTheTree)
{
    // The load reads this global to choose between the two kinds of tree. It is put back before
    // the result is asserted, because a fatal failure leaves the test at once and would carry the
    // value into later tests.
    const std::int32_t previous = g_QuadLevels;
    g_QuadLevels = 2;
    const bool loaded = LoadSmallLevel();
    g_QuadLevels = previous;
    ASSERT_TRUE(loaded);
    ASSERT_NE(level->GetQuadTree(), nullptr);
    EXPECT_EQ(level->GetTree(), nullptr);
    EXPECT_TRUE(level->GetQuadTree()->HasChildren());
}

// The quad reaches 1500 units each way from the origin, matching the level's 3000 by 3000 area,
// and lies 0.6 below zero so that it stays under a road at height 0.
TEST_F(LevelTest, TerrainIsOneQuadUnderTheWholeLevelArea)
{
    ASSERT_TRUE(LoadSmallLevel());
    const CPGameObject* terrain = level->GetTerrainObject();
    ASSERT_NE(terrain, nullptr);
    EXPECT_TRUE(terrain->IsVisible());
    EXPECT_TRUE(terrain->IsStatic());
    EXPECT_EQ(terrain->GetPhysicData(), nullptr);
    const CPRenderObject* mesh = terrain->GetRenderObject();
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetVertices().size(), 4u);
    // Two triangles share the diagonal from corner 0 to corner 2, which makes vertex 2 the corner
    // opposite vertex 0.
    EXPECT_EQ(mesh->GetIndices(), (std::vector<CPRenderIndex>{0, 1, 2, 0, 2, 3}));
    const CPRenderVertex& far = mesh->GetVertices()[2];
    EXPECT_EQ(mesh->GetVertices()[0].position, D3DXVECTOR3(-1500.0f, -1500.0f, -0.6f));
    EXPECT_EQ(far.position, D3DXVECTOR3(1500.0f, 1500.0f, -0.6f));
    EXPECT_EQ(far.normal, D3DXVECTOR3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(far.diffuse, 0xFFFFFFFFu);
    EXPECT_EQ(far.texture0, D3DXVECTOR2(1.0f, 1.0f));
    // The second texture repeats 600 times over 3000 units, one repeat for every 5 units, while
    // the first is stretched once over the whole quad.
    EXPECT_EQ(far.texture1, D3DXVECTOR2(600.0f, 600.0f));
    EXPECT_EQ(mesh->GetWorldVertices().size(), 4u);
    ASSERT_EQ(world.GetMeshes().size(), 1u);
    EXPECT_EQ(world.GetMeshes()[0].Get(), mesh) << "the physics world's mesh list has it";

    ASSERT_TRUE(LoadSmallLevel());
    // Without removing the old entry the list would grow by one mesh with each reload.
    ASSERT_EQ(world.GetMeshes().size(), 1u) << "the earlier level's terrain is dropped";
    EXPECT_EQ(world.GetMeshes()[0].Get(), level->GetTerrainObject()->GetRenderObject());
    level.reset();
    // The world's list still has its entry after the level ends, so whoever walks the list must
    // expect a null mesh.
    EXPECT_EQ(world.GetMeshes()[0].Get(), nullptr) << "an ended terrain reads as none";
}

// A cell is 3000 / 300 = 10 units wide and the grid begins at -1500. For house1 at (50, 20) that
// gives column (50 + 1500) / 10 = 155 and row (20 + 1500) / 10 = 152.
TEST_F(LevelTest, ObjectsAreEnteredInTheGridCellOfTheirPosition)
{
    ASSERT_TRUE(LoadSmallLevel());
    EXPECT_FLOAT_EQ(level->GetWidth(), 3000.0f);
    EXPECT_FLOAT_EQ(level->GetDepth(), 3000.0f);
    EXPECT_EQ(level->GetGridColumns(), 300);
    EXPECT_EQ(level->GetGridRows(), 300);
    const auto& cell = level->GetGridCell(155, 152);
    ASSERT_EQ(cell.size(), 1u);
    EXPECT_EQ(cell[0].Get(), level->FindObject("house1"));
    // Columns run from 0 to 299, so 300 is the first one out of range and must answer with an
    // empty cell instead of reading past the grid.
    EXPECT_TRUE(level->GetGridCell(300, 0).empty());

    // An x of 1600 would be column 310, and a NaN has no column at all. Both must be left out
    // rather than clamped into an edge cell or used as an index.
    CPGameObject outside("outside");
    outside.SetPosition(1600.0f, 0.0f, 0.0f);
    level->AddToGrid(&outside);
    outside.SetPosition(NAN, 0.0f, 0.0f);
    level->AddToGrid(&outside);
    // With y at 0 the row would be (0 + 1500) / 10 = 150, so scanning that one row is enough to
    // find a wrongly entered object.
    for (int column = 0; column < level->GetGridColumns(); ++column)
    {
        for (const auto& object : level->GetGridCell(column, 150))
            EXPECT_NE(object.Get(), &outside);
    }
}

// The flags work in opposite ways: a time attack drops the opponents and keeps the checkpoints, a
// single race keeps the opponents and drops the checkpoints. In the latter case the checkpoint
// objects are not made either, so a search by name finds nothing.
TEST_F(LevelTest, FlagsLeaveOutOpponentsOrCheckpoints)
{
    ASSERT_TRUE(LoadSmallLevel(false, true));
    EXPECT_TRUE(level->GetOpponentStarts().empty());
    EXPECT_EQ(level->GetCheckpoints().size(), 2u);
    ASSERT_TRUE(LoadSmallLevel(true, false));
    EXPECT_EQ(level->GetOpponentStarts().size(), 2u);
    EXPECT_TRUE(level->GetCheckpoints().empty());
    EXPECT_EQ(level->FindObject("checkpoint1,20"), nullptr);
}

TEST_F(LevelTest, OpponentsAreNamedByTheLevelsCarOrThePlayersInASingleRace)
{
    ASSERT_TRUE(LoadSmallLevel());
    // An opponent's name is the car's name followed by a number counted from 1, and its scene is
    // that name with "_enemy.rdf" added.
    EXPECT_EQ(level->GetOpponentNames(), (std::vector<std::string>{"tvr1", "tvr2"}));
    EXPECT_EQ(level->GetPlayerCarCopy(), "jeep");
    ASSERT_EQ(level->GetOpponents().size(), 2u);
    EXPECT_EQ(level->GetOpponents()[0]->GetLoadName(), "tvr1_enemy.rdf");
    EXPECT_EQ(level->GetOpponents()[1]->GetPosition(), D3DXVECTOR3(-30.0f, -84.0f, 2.5f));
    EXPECT_TRUE(level->GetOpponents()[1]->IsActive());
    const CPWeakRef<CPGameObject> first(level->GetOpponents()[0].Get());
    ASSERT_TRUE(LoadSmallLevel(true, false));
    EXPECT_EQ(first.Get(), nullptr);
    // In a single race the opponents drive the player's car model, so the same numbering is
    // applied to "jeep".
    EXPECT_EQ(level->GetOpponentNames(), (std::vector<std::string>{"jeep1", "jeep2"}));
    EXPECT_EQ(level->GetOpponents().size(), 2u);
}

TEST_F(LevelTest, PlayerCarStandsAboveTheStartWithTheCameraKeysOfItsDescription)
{
    ASSERT_TRUE(LoadSmallLevel());
    const CPGameObject* car = level->GetPlayerCar();
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->GetLoadName(), "jeep.rdf");
    // The player start lies at a height of 0.5 and the car is placed 2 units above it, at 2.5.
    EXPECT_EQ(car->GetPosition(), D3DXVECTOR3(-20.0f, -80.0f, 2.5f));
    EXPECT_TRUE(car->IsActive());
    // Turned a quarter about z: forward (0, -1, 0) becomes (1, 0, 0).
    EXPECT_NEAR(level->GetPlayerHeading(), 0.0f, 1e-3f);
    const CPCameraSettings& settings = level->GetCamera()->GetSettings();
    EXPECT_FLOAT_EQ(settings.main.distance, 9.0f);
    EXPECT_FLOAT_EQ(settings.main.height, 3.0f);
    EXPECT_FLOAT_EQ(settings.second.distance, 12.0f);

    const CPWeakRef<CPGameObject> first(level->GetPlayerCar());
    // With this global set, the load takes the "_enemy" scene for the player's car as well. The
    // old value returns before the assertion so that a failed load cannot leak it into other
    // tests.
    const std::int32_t rolling = g_Rolling;
    g_Rolling = 1;
    const bool loaded = LoadSmallLevel();
    g_Rolling = rolling;
    ASSERT_TRUE(loaded);
    EXPECT_EQ(first.Get(), nullptr);
    EXPECT_EQ(level->GetPlayerCar()->GetLoadName(), "jeep_enemy.rdf");
}

// The record car needs two things at once, a time attack and a car name in the level's record. The
// first two loads each lack one of them and must produce no record object.
TEST_F(LevelTest, TimeAttackLoadsTheBestRunsCar)
{
    ASSERT_TRUE(LoadSmallLevel(false, true));
    EXPECT_EQ(level->GetRecordObject(), nullptr);
    // The record is looked up by level number, which is 1 for the small level. The game state
    // belongs to the fixture, so the name set here outlasts the reloads below.
    gameState.GetLevelRecord(1)->carName = "jeep";
    ASSERT_TRUE(LoadSmallLevel(false, false));
    EXPECT_EQ(level->GetRecordObject(), nullptr);
    ASSERT_TRUE(LoadSmallLevel(false, true));
    ASSERT_NE(level->GetRecordObject(), nullptr);
    EXPECT_EQ(level->GetRecordObject()->GetLoadName(), "jeep_.rdf");
    const CPWeakRef<CPGameObject> record(level->GetRecordObject());
    level->Stop();
    EXPECT_EQ(record.Get(), nullptr);
    EXPECT_EQ(level->GetRecordObject(), nullptr);
}

TEST_F(LevelTest, LevelLightIsAWhiteDirectionalLightFromAbove)
{
    ASSERT_TRUE(LoadSmallLevel());
    const D3DLIGHT9& light = level->GetLight();
    EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_FLOAT_EQ(light.Range, 10000.0f);
    EXPECT_FLOAT_EQ(light.Direction.z, -1.0f);
    // The colour value is 255 / 256, just short of full white.
    EXPECT_FLOAT_EQ(light.Diffuse.r, 0.99609375f);
    EXPECT_FLOAT_EQ(light.Specular.b, 0.99609375f);
    EXPECT_FLOAT_EQ(light.Diffuse.a, 0.0f);
    EXPECT_EQ(host.Render().GetAmbientColour(), CPLevel::kAmbientColour);

    const int before = host.Render().GetLightCount();
    level->SubmitLight();
    ASSERT_EQ(host.Render().GetLightCount(), before + 1);
    EXPECT_FLOAT_EQ(host.Render().GetLight(before).Direction.z, -1.0f);
    // Fills the remaining light slots. One more submission at the limit must be ignored, neither
    // raising the count nor writing past the last slot.
    while (host.Render().GetLightCount() < CPRender::kMaxLights)
        level->SubmitLight();
    level->SubmitLight();
    EXPECT_EQ(host.Render().GetLightCount(), CPRender::kMaxLights);
}

// The first number drawn after the load must equal the first one after seeding with the fixture's
// clock value. This also means the load may not draw any numbers after it has seeded, or the two
// sequences would be out of step.
TEST_F(LevelTest, RandomSeedComesFromTheClock)
{
    ASSERT_TRUE(LoadSmallLevel());
    const int drawn = EngineRand();
    EngineSeed(1234);
    EXPECT_EQ(drawn, EngineRand());
}

// A load that fails must leave the running level as it was, so the file has to be checked before
// anything old is deleted.
TEST_F(LevelTest, CutOrForgedFileChangesNothingAndFails)
{
    ASSERT_TRUE(LoadSmallLevel());
    const std::vector<CPWeakRef<CPGameObject>> before = LoadedObjects();
    const std::string bytes = LevelFileBuilder::SmallLevel().Bytes();
    // The cases are a file cut in half, one cut after ten bytes, an empty one, one claiming about
    // a billion objects, and one with a negative spline count. The forged counts must be refused
    // before they size an allocation or a loop.
    const std::vector<std::string> broken = {
        bytes.substr(0, bytes.size() / 2), bytes.substr(0, 10), std::string(),
        LevelFileBuilder::SmallLevel().ForceObjectCount(1 << 30).Bytes(),
        LevelFileBuilder::SmallLevel().ForceSplineCount(-3).Bytes()};
    for (const std::string& file : broken)
    {
        // Cleared for each file, so that every broken one has to produce a report of its own.
        GetLog().ClearReports();
        WriteLevel(file);
        EXPECT_FALSE(LoadSmallLevel());
        EXPECT_FALSE(GetLog().Reports().empty());
        const std::vector<CPWeakRef<CPGameObject>> after = LoadedObjects();
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < after.size(); ++i)
        {
            // Two dead references would compare equal as null, so being alive is checked before
            // being the same object.
            EXPECT_NE(after[i].Get(), nullptr);
            EXPECT_EQ(after[i].Get(), before[i].Get());
        }
        EXPECT_NE(level->GetPathSpline().Get(), nullptr);
    }
}

// Covers both ways a load's objects end: replaced by the next load, and dropped with the level
// itself.
TEST_F(LevelTest, ReloadAndEndDeleteEverythingTheLoadMade)
{
    ASSERT_TRUE(LoadSmallLevel());
    const std::vector<CPWeakRef<CPGameObject>> first = LoadedObjects();
    ASSERT_TRUE(LoadSmallLevel());
    for (const CPWeakRef<CPGameObject>& object : first)
        EXPECT_EQ(object.Get(), nullptr);
    const std::vector<CPWeakRef<CPGameObject>> second = LoadedObjects();
    for (const CPWeakRef<CPGameObject>& object : second)
        EXPECT_NE(object.Get(), nullptr);
    level.reset();
    for (const CPWeakRef<CPGameObject>& object : second)
        EXPECT_EQ(object.Get(), nullptr);
}

// The load reads each scene file once for all its placements: every placement
// still gets objects and geometry of its own, and the next load reads the
// files again.
TEST_F(LevelTest, PlacementsOfOneSceneGetObjectsOfTheirOwnAndAReloadReadsChangedFiles)
{
    // A missing object or mesh yields an empty list, which cannot match the builder's triangle, so
    // the comparison fails cleanly without a null access.
    const auto positionsOf = [this](const char* name)
    {
        std::vector<D3DXVECTOR3> positions;
        const CPGameObject* object = level->FindObject(name);
        const CPRenderObject* mesh = object != nullptr ? object->GetRenderObject() : nullptr;
        if (mesh != nullptr)
        {
            for (const CPRenderVertex& vertex : mesh->GetVertices())
                positions.push_back(vertex.position);
        }
        return positions;
    };
    // Works out the expected positions from the mesh that was written, multiplied by the scale of
    // the placement.
    const auto builderPositions = [](const MeshFileBuilder::Node& node, float scale)
    {
        std::vector<D3DXVECTOR3> positions;
        for (const CPRenderVertex& vertex : node.vertices)
            positions.push_back(vertex.position * scale);
        return positions;
    };
    ASSERT_TRUE(LoadSmallLevel());
    CPGameObject* first = level->FindObject("house1");
    CPGameObject* second = level->FindObject("house2");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    // Separate render objects matter because scaling one placement's vertices would otherwise
    // change the other placement too.
    EXPECT_NE(first->GetRenderObject(), second->GetRenderObject());
    // The second placement is scaled twice over; the first keeps the file's geometry.
    const MeshFileBuilder::Node loaded = MeshFileBuilder::Triangle("house");
    EXPECT_EQ(positionsOf("house1"), builderPositions(loaded, 1.0f));
    EXPECT_EQ(positionsOf("house2"), builderPositions(loaded, 2.0f));

    const MeshFileBuilder::Node changed = MeshFileBuilder::Triangle("house", 5.0f);
    // Overwrites the mesh between two loads. If scenes read by the first load were still reused,
    // the old triangle would appear in the comparisons below.
    folder.WriteFile("Data/Meshes/house.msh",
                     MeshFileBuilder(MeshFileBuilder::Variant::kPlain).Add(changed).Bytes());
    ASSERT_TRUE(LoadSmallLevel());
    EXPECT_EQ(positionsOf("house1"), builderPositions(changed, 1.0f));
    EXPECT_EQ(positionsOf("house2"), builderPositions(changed, 2.0f));
}

// Whoever keeps the level's splines is left with references that read as
// gone once the level stops, never with the ended splines.
TEST_F(LevelTest, SplinesHeldAcrossAStopReadAsGone)
{
    ASSERT_TRUE(LoadSmallLevel());
    // These are copies held by the test, so they outlive the level's own references, and only the
    // end of the splines themselves can make them read as null.
    const auto path = level->GetPathSpline();
    const auto left = level->GetLeftSpline();
    const auto right = level->GetRightSpline();
    ASSERT_NE(path.Get(), nullptr);
    ASSERT_NE(left.Get(), nullptr);
    ASSERT_NE(right.Get(), nullptr);

    level->Stop();

    EXPECT_EQ(path.Get(), nullptr);
    EXPECT_EQ(left.Get(), nullptr);
    EXPECT_EQ(right.Get(), nullptr);
    level.reset();
}

TEST_F(LevelTest, StopEmptiesTheRaceAndALoadAfterItStartsAfresh)
{
    ASSERT_TRUE(LoadSmallLevel());
    // Both running flags are set by hand so that the checks after the stop show a change and not
    // just their initial state.
    gameState.SetLevelStarted(true);
    level->SetRaceRunning(true);
    // Cars are gathered along with the scene objects, because a stop must delete them all and not
    // merely empty the level's lists.
    std::vector<CPWeakRef<CPGameObject>> sceneObjects;
    for (const CPRefPtrT<CPGameObject>& object : level->GetDynamicObjects())
        sceneObjects.emplace_back(object.Get());
    for (const CPRefPtrT<CPVehicle>& object : level->GetOpponents())
        sceneObjects.emplace_back(object.Get());
    sceneObjects.emplace_back(level->GetPlayerCar());
    ASSERT_TRUE(level->IsTrafficReset());
    level->Stop();
    EXPECT_FALSE(level->IsTrafficReset());
    EXPECT_TRUE(level->IsStopped());
    EXPECT_FALSE(level->IsRaceRunning());
    EXPECT_FALSE(gameState.IsLevelStarted());
    EXPECT_TRUE(level->GetDynamicObjects().empty());
    EXPECT_TRUE(level->GetCheckpoints().empty());
    EXPECT_TRUE(level->GetArrowObjects().empty());
    EXPECT_EQ(level->FindObject("house1"), nullptr);
    EXPECT_EQ(level->GetPathSpline().Get(), nullptr);
    EXPECT_EQ(level->GetNearestPathLine(), nullptr);
    EXPECT_TRUE(level->GetGridCell(155, 152).empty());
    // The level mesh is the exception: it survives the stop and is only switched off.
    EXPECT_FALSE(level->GetLevelMesh()->IsActive());
    EXPECT_EQ(level->GetPlayerCar(), nullptr);
    EXPECT_EQ(level->GetCameraTarget(), nullptr);
    EXPECT_TRUE(level->GetOpponents().empty());
    EXPECT_TRUE(level->GetPathLines().empty());
    for (const CPWeakRef<CPGameObject>& object : sceneObjects)
        EXPECT_EQ(object.Get(), nullptr);

    ASSERT_TRUE(LoadSmallLevel());
    EXPECT_FALSE(level->IsStopped());
    EXPECT_EQ(level->GetDynamicObjects().size(), 5u);
    EXPECT_NE(level->GetPathSpline().Get(), nullptr);
    // Stopping and then ending the level must work in a row, so the destructor has to cope with a
    // level that is already empty.
    level->Stop();
    level.reset();
}

// The manager gets five opponent controllers and one per transport; each
// opponent's controller follows "c_path", "right" and "left"; the stop lets
// every car go.
TEST_F(LevelTest, OpponentsManagerGetsItsControllersAndTheirLinesAtLoad)
{
    // The manager is local while the level belongs to the fixture and would outlive it. That is
    // why the test ends with resetting the level first and clearing the global second.
    CPAIManager manager;
    g_AIManager = &manager;
    // The count has to be set before the load, which takes it over and creates one traffic
    // controller for each transport.
    gameState.SetTransportCount(2);
    ASSERT_TRUE(LoadSmallLevel());
    EXPECT_EQ(level->GetTransportCount(), 2);
    EXPECT_EQ(manager.GetTrafficCount(), 2);
    EXPECT_EQ(manager.GetOpponentControllerCount(), CPAIManager::kOpponentCount);
    EXPECT_EQ(manager.GetTrafficControllerCount(), 2);
    // The array follows the controller's slot order of path, right, left; swapping the last two
    // would send an opponent along the wrong side.
    const CPSpline* splines[] = {level->GetPathSpline().Get(), level->GetRightSpline().Get(),
                                 level->GetLeftSpline().Get()};
    for (int controller = 0; controller < 2; ++controller)
    {
        for (int slot = 0; slot < 3; ++slot)
        {
            const std::vector<CPLine*>& lines = manager.GetController(controller)->GetTarget(slot);
            ASSERT_EQ(static_cast<int>(lines.size()), splines[slot]->GetLineCount());
            EXPECT_EQ(lines.front(), splines[slot]->GetLine(0));
        }
    }
    // All the opponent controllers exist whatever the level holds, but only those with a car are
    // given lines, and the small level has two opponents.
    EXPECT_TRUE(manager.GetController(2)->GetTarget(0).empty()) << "a third opponent has none";

    level->Stop();
    EXPECT_EQ(manager.GetOpponentControllerCount(), 0);
    EXPECT_EQ(manager.GetTrafficControllerCount(), 0);
    gameState.SetTransportCount(0);
    ASSERT_TRUE(LoadSmallLevel());
    EXPECT_FALSE(manager.GetTrafficFlag()) << "no traffic without transports";
    level.reset();
    g_AIManager = nullptr;
}

TEST_F(LevelTest, LevelWithoutRoadAnswersGroundHeightsWithAFiniteValue)
{
    ASSERT_TRUE(LoadSmallLevel());
    // The first load had a road, so removing the file and loading again also shows that the old
    // road is not kept when no new one is found.
    std::filesystem::remove(folder.Path() / "Data/Meshes/road_phys1.rdf");
    ASSERT_TRUE(LoadSmallLevel());
    EXPECT_EQ(level->GetRoadObject(), nullptr);
    // Which height comes back without a road is left open; it only has to be finite, because a NaN
    // or infinity would spread into positions such as the path line's.
    EXPECT_TRUE(std::isfinite(world.GetGroundHeight(D3DXVECTOR3(10.0f, 10.0f, 5.0f))));
    EXPECT_TRUE(std::isfinite(level->GetNearestPathLine()->start.z));
}

TEST_F(LevelTest, ShortAndMalformedNamesLoadNothingAndBreakNothing)
{
    LevelFileBuilder odd;
    // These names stop short of what their prefix calls for: no key after "src", no number or no
    // kind after "chk", digits without a kind, and an empty name. Each must be passed over while
    // the load as a whole still succeeds.
    odd.Add({"src"})
        .Add({"chk"})
        .Add({"chk1"})
        .Add({"chk_flag"})
        .Add({"che"})
        .Add({"12"})
        .Add({""});
    WriteLevel(odd.Bytes());
    ASSERT_TRUE(LoadSmallLevel());
    EXPECT_TRUE(level->GetSourcePoints().empty());
    EXPECT_TRUE(level->GetNumberedObjects().empty());
    EXPECT_TRUE(level->GetCheckpoints().empty());
}

// Level and scene names from scripts and level files stay inside the game
// folder, even where a file of that name lies outside it.
TEST_F(LevelTest, NamesLeavingTheGameFolderLoadNothing)
{
    // This is a valid level two folders above "Data/Levels", just where the climbing names below
    // lead. A load that followed them would succeed, so a failure here shows the name was refused
    // and not that the file was missing.
    folder.WriteFile("outside.lvl", LevelFileBuilder::SmallLevel().Bytes());
    folder.WriteFile("outside.rdf", "type=house.msh\n");
    const std::vector<std::string> levelNames = {"..\\..\\outside", "../../outside",
                                                 "sub\\..\\..\\..\\outside", "c:outside",
                                                 std::string(300, 'a')};
    for (const std::string& name : levelNames)
    {
        GetLog().ClearReports();
        EXPECT_FALSE(level->Load(name, false, false)) << name;
        EXPECT_FALSE(GetLog().Reports().empty()) << name;
        EXPECT_EQ(level->GetPlayerCar(), nullptr) << name;
    }

    // Object names become scene names once their trailing digits or "chk1_" prefix are removed, so
    // the check must apply to the derived name. The last entry, "house1", is valid and shows that
    // refused records do not stop the rest from loading.
    const std::vector<std::string> recordNames = {"..\\..\\outside1", "../../outside2",
                                                  "chk1_..\\..\\outside", "house1"};
    LevelFileBuilder file;
    for (const std::string& name : recordNames)
        file.Add({name, {1.0f, 2.0f, 0.0f}});
    WriteLevel(file.Bytes());
    GetLog().ClearReports();
    ASSERT_TRUE(LoadSmallLevel());
    ASSERT_EQ(level->GetDynamicObjects().size(), 1u);
    EXPECT_EQ(level->GetDynamicObjects()[0]->GetLoadName(), "house.rdf");
    EXPECT_TRUE(level->GetNumberedObjects().empty());
    // At least one report is expected for each of the three refused names.
    EXPECT_GE(GetLog().Reports().size(), 3u);
}

// Every opponent start builds a car (a missing scene builds the fallback's):
// a level file's starts beyond the bound build none.
TEST_F(LevelTest, OpponentStartsBeyondTheBoundBuildNoCars)
{
    // Provides the scene that stands in for opponents without one of their own, so every start
    // that is kept really yields a car.
    folder.WriteFile("Data/Meshes/wrong.rdf", "type=car.p3d\ndescription=car.xml\n");
    // The small level adds two starts of its own, so the totals are 5, the bound plus 2, and the
    // bound plus 9.
    for (const std::size_t starts :
         {std::size_t{3}, CPLevel::kMaxOpponentStarts, CPLevel::kMaxOpponentStarts + 7})
    {
        LevelFileBuilder file = LevelFileBuilder::SmallLevel();
        for (std::size_t i = 0; i < starts; ++i)
            file.Add(
                {"enemy" + std::to_string(10 + i), {static_cast<float>(i) * 8.0f, 0.0f, 0.5f}});
        WriteLevel(file.Bytes());
        GetLog().ClearReports();
        ASSERT_TRUE(LoadSmallLevel());
        // The small level's own two starts come first.
        const std::size_t kept = std::min(starts + 2, CPLevel::kMaxOpponentStarts);
        EXPECT_EQ(level->GetOpponentStarts().size(), kept) << starts;
        // The player's car is left out of the count should it appear in the opponents' list, so
        // only cars built for opponent starts are compared with the bound.
        const auto cars = std::count_if(level->GetOpponents().begin(), level->GetOpponents().end(),
                                        [this](const CPRefPtrT<CPVehicle>& car)
                                        { return car.Get() != level->GetPlayerCar(); });
        EXPECT_EQ(static_cast<std::size_t>(cars), kept) << starts;
        const bool reported =
            std::any_of(GetLog().Reports().begin(), GetLog().Reports().end(),
                        [](const CPLogReport& report)
                        { return report.text.find("opponent starts") != std::string::npos; });
        EXPECT_EQ(reported, starts + 2 > CPLevel::kMaxOpponentStarts) << starts;
    }
}

TEST_F(LevelTest, LevelWithoutPathOrStartPostsLoadsIntoADefinedState)
{
    LevelFileBuilder bare;
    // Only the left start post is present. One post does not define a start line, so the start
    // point and direction must come out as zero vectors instead of stale or uninitialised values.
    bare.Add({"house1", {1.0f, 2.0f, 0.0f}}).Add({"stolb_start_left", {5.0f, 5.0f, 0.0f}});
    WriteLevel(bare.Bytes());
    ASSERT_TRUE(LoadSmallLevel());
    EXPECT_EQ(level->GetPathSpline().Get(), nullptr);
    EXPECT_EQ(level->GetNearestPathLine(), nullptr);
    EXPECT_FALSE(level->HasPlayerStart());
    EXPECT_EQ(level->GetStartPoint(), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(level->GetStartDirection(), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
}

TEST(LevelObjectNames, KindsAndNamedParts)
{
    EXPECT_EQ(LevelObjectKind("enemy3"), "enemy");
    // Only the digits at the end are cut off; the underscore stays part of the kind. A name made
    // of nothing but digits therefore leaves an empty kind.
    EXPECT_EQ(LevelObjectKind("arrow_blue12"), "arrow_blue");
    EXPECT_EQ(LevelObjectKind("player12"), "player");
    EXPECT_EQ(LevelObjectKind("123"), "");
    EXPECT_EQ(SourcePointKey("src_garage"), "garage");
    EXPECT_EQ(SourcePointKey("src"), "");
    // Shorter than the prefix itself, so the key must be empty rather than cut from beyond the end
    // of the string.
    EXPECT_EQ(SourcePointKey("sr"), "");

    const CPCheckpointName checkpoint = ParseCheckpointName("checkpoint4,20");
    EXPECT_EQ(checkpoint.kind, "checkpoint");
    // The base of 9 is added to the number after the comma, 20 + 9 = 29. Without a comma, or with
    // text that is no number after it, the bare 9 remains.
    EXPECT_FLOAT_EQ(checkpoint.time, 29.0f);
    EXPECT_FLOAT_EQ(ParseCheckpointName("checkpoint4").time, 9.0f);
    EXPECT_FLOAT_EQ(ParseCheckpointName("checkpoint4,x").time, 9.0f);

    CPNumberedName numbered;
    // The number keeps the whole part, 12, while the text keeps "12.5" as written.
    ASSERT_TRUE(ParseNumberedName("chk12.5_flag", numbered));
    EXPECT_EQ(numbered.number, 12);
    EXPECT_EQ(numbered.numberText, "12.5");
    EXPECT_EQ(numbered.kind, "flag");
    // A numbered name needs "chk", a number, an underscore and a kind that is not empty; each of
    // these lacks at least one.
    for (const char* refused : {"chk", "ch", "chk_flag", "chk1", "chk1_", "chk.x"})
        EXPECT_FALSE(ParseNumberedName(refused, numbered)) << refused;
}

TEST(LevelObjectNames, LevelNumbersAndOpponentCars)
{
    EXPECT_EQ(LevelNumberOf("level1"), 1);
    EXPECT_EQ(LevelNumberOf("level10"), 10);
    // Numbers past 10 are unknown and read as 0, the same answer as for a name that is no numbered
    // level. For 0 the car table gives an empty name.
    EXPECT_EQ(LevelNumberOf("level11"), 0);
    EXPECT_EQ(LevelNumberOf("town"), 0);
    EXPECT_EQ(OpponentCarName(4, false, "jeep"), "celica");
    EXPECT_EQ(OpponentCarName(2, false, "jeep"), "viper");
    EXPECT_EQ(OpponentCarName(10, false, "jeep"), "tvr");
    EXPECT_EQ(OpponentCarName(0, false, "jeep"), "");
    // In a single race the level number does not matter, the player's car wins over the level's
    // "celica".
    EXPECT_EQ(OpponentCarName(4, true, "jeep"), "jeep");
}

// An opponent's camera keys go through the checked reader: values that are
// not finite numbers keep what the second view had.
TEST_F(LevelTest, AnOpponentsCameraKeysThatAreNoNumbersKeepTheSecondView)
{
    // Both opponents get the hostile description, since the second view must survive whichever of
    // them is loaded last.
    for (const char* opponent : {"tvr1_enemy.rdf", "tvr2_enemy.rdf"})
        folder.WriteFile(std::string("Data/Meshes/") + opponent,
                         "type=car.p3d\ndescription=hostile.xml\n");
    // The third value is written as an ordinary number, but 1e39 exceeds the largest float, about
    // 3.4e38, and would turn into infinity when stored as one.
    folder.WriteFile("Data/Descriptions/hostile.xml", CarDescriptionBuilder::FourWheelCar()
                                                          .Set("camera", "distance", "nan")
                                                          .Set("camera", "height", "inf")
                                                          .Set("camera", "angle", "1e39")
                                                          .Text());
    ASSERT_TRUE(LoadSmallLevel());
    const CPCameraSettings& settings = level->GetCamera()->GetSettings();
    EXPECT_FLOAT_EQ(settings.second.distance, 12.0f) << "the player's camera2";
    // Height and angle keep the defaults of a freshly made set of view keys, while the distance
    // above keeps the 12 read from the player's description.
    EXPECT_FLOAT_EQ(settings.second.height, CPCameraViewKeys().height);
    EXPECT_FLOAT_EQ(settings.second.angle, CPCameraViewKeys().angle);
}
