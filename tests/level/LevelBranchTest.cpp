/*
 * Checks a binary tree that sorts a level's objects by position and answers culling, drawing, ray
 * and nearby queries from it. A test places objects, hands the list to a branch with SetObjects
 * and calls Build, which splits it into child branches. SetObjects alone is enough for drawing and
 * material counts, so some tests skip Build. Results are compared by object name, collected
 * through a recording sink or from the lists the queries return. The branch and the test's list
 * refer to the objects without owning them, so tests can delete an object while the tree still
 * refers to it.
 */
#include "level/PLevelBranch.h"

#include "Render/PMaterial.h"
#include "Render/PPerspectiveCamera.h"
#include "Render/PQuadNodeSink.h"
#include "Render/PRender.h"
#include "Render/PRenderObject.h"
#include "Render/PRenderQueue.h"
#include "core/ConfigSettings.h"
#include "core/Globals.h"
#include "core/POrientedBox.h"
#include "core/PRayQuery.h"

#include "tests/render/NodeTestObjects.h"
#include "tests/support/CullingCamera.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

namespace
{

// Keeps the names of what a walk hands over.
class RecordingSink : public CPQuadNodeSink
{
public:
    void AddTree(CPGameObject& object) override { names.push_back(object.GetName()); }
    // The prefix tells the two calls apart: a test that expects a plain name also checks that the
    // object came through AddTree.
    void AddObject(CPGameObject& object) override { names.push_back("single " + object.GetName()); }

    std::vector<std::string> names;
};

std::vector<std::string> Names(const std::vector<CPGameObject*>& objects)
{
    std::vector<std::string> names;
    // The names are copied, so they can be compared whatever happens to the objects later. Each
    // entry is dereferenced, so the list must hold no null.
    for (const CPGameObject* object : objects)
        names.push_back(object->GetName());
    return names;
}

std::vector<std::string> Names(const CPGameObject::ObjectList& objects)
{
    std::vector<std::string> names;
    for (const CPRefPtrT<CPGameObject>& object : objects)
        names.push_back(object->GetName());
    return names;
}

// The leaves' objects, first child first.
void CollectLeafObjects(const CPLevelBranch& branch, std::vector<CPGameObject*>& out)
{
    // A branch that is no leaf has both children, so they are followed without a null check. Inner
    // branches keep their own object lists too; taking those as well would count objects more than
    // once.
    if (branch.IsLeaf())
    {
        const std::vector<CPGameObject*> objects = branch.GetObjects();
        out.insert(out.end(), objects.begin(), objects.end());
        return;
    }
    CollectLeafObjects(*branch.GetFirstChild(), out);
    CollectLeafObjects(*branch.GetSecondChild(), out);
}

class LevelBranchTest : public NodeTest
{
protected:
    void SetUp() override
    {
        NodeTest::SetUp();
        PlaceCullingCamera(camera);
    }
    void TearDown() override
    {
        // Tests change the global view distance, so the settings are put back before the next
        // test. The object list is emptied before the base fixture shuts down.
        ResetConfigSettings();
        objects.clear();
        NodeTest::TearDown();
    }

    // An object at the point with a box and a part box of the half extent.
    CPGameObject* Place(const std::string& name, float x, float y, float z = 0.0f,
                        float half = 1.0f)
    {
        auto* object = new CPGameObject(name);
        object->SetPosition(x, y, z);
        // Both boxes are alike, so a query gives the same answer whether it goes by the bounding
        // box or by the part box.
        object->SetBoundingBox(CPOrientedBox({0.0f, 0.0f, 0.0f}, {half, half, half}));
        object->AddPartBox(CPOrientedBox({0.0f, 0.0f, 0.0f}, {half, half, half}));
        object->MarkTransformsDirty();
        // The transforms are brought up to date here, so the position already counts when the
        // object goes into a branch. A test that moved an object afterwards would have to repeat
        // this.
        object->UpdateTransforms();
        objects.emplace_back(object);
        return object;
    }

    // A static mesh visual of the material.
    static void GiveMaterial(CPGameObject* object, CPMaterial* material)
    {
        auto* mesh = new CPRenderObject(object);
        mesh->SetMaterial(material);
        object->SetVisual(mesh, CPGameObject::kStaticMesh);
    }

    void Build()
    {
        // The list has to go in before Build, which splits whatever the branch holds at that
        // moment.
        root.SetObjects(objects);
        root.Build();
    }

    std::vector<std::string> Cull()
    {
        RecordingSink sink;
        root.Cull(camera, sink);
        return sink.names;
    }

    std::vector<std::string> Nearby(const D3DXVECTOR3& point, float radius)
    {
        CPGameObject::ObjectList found;
        root.CollectNearbyObjects(point, radius, found);
        return Names(found);
    }

    CPPerspectiveCamera camera;
    CPLevelBranch root;
    CPGameObject::ObjectList objects;
};

} // namespace

TEST_F(LevelBranchTest, StartsAsAnEmptyLeafWithAZeroBox)
{
    EXPECT_EQ(root.GetTypeName(), "CPLevelBranch");
    EXPECT_EQ(root.GetInstanceSize(), sizeof(CPLevelBranch));
    EXPECT_TRUE(root.IsLeaf());
    EXPECT_EQ(root.GetBox().minimum, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(root.GetBox().maximum, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
}

TEST_F(LevelBranchTest, NoObjectsBuildAnEmptyLeafThatFindsNothing)
{
    Build();

    EXPECT_TRUE(root.IsLeaf());
    EXPECT_THAT(Cull(), IsEmpty());
    EXPECT_THAT(Nearby({0.0f, 0.0f, 0.0f}, 100.0f), IsEmpty());
    CPRayQuery query;
    query.direction = D3DXVECTOR3(1.0f, 0.0f, 0.0f);
    query.length = 100.0f;
    EXPECT_FALSE(root.PickRay(query));
}

TEST_F(LevelBranchTest, OneObjectGivesALeafRootAroundItsBox)
{
    Place("crate", 10.0f, 0.0f, 0.0f, 2.0f);
    Build();

    EXPECT_TRUE(root.IsLeaf());
    EXPECT_THAT(Names(root.GetObjects()), ElementsAre("crate"));
    // The box is the object's own extent around its position: 10 plus and minus 2 in x, and 0 plus
    // and minus 2 in y and z.
    EXPECT_EQ(root.GetBox().minimum, D3DXVECTOR3(8.0f, -2.0f, -2.0f));
    EXPECT_EQ(root.GetBox().maximum, D3DXVECTOR3(12.0f, 2.0f, 2.0f));
}

TEST_F(LevelBranchTest, CentresDifferingOnlyInYSplitAlongYWithTheGreaterFirst)
{
    // The lower object is placed first, so the order of the children comes from the coordinate and
    // not from the order of placing.
    Place("low", 10.0f, -5.0f);
    Place("high", 10.0f, 5.0f);
    Build();

    ASSERT_FALSE(root.IsLeaf());
    EXPECT_THAT(Names(root.GetFirstChild()->GetObjects()), ElementsAre("high"));
    EXPECT_THAT(Names(root.GetSecondChild()->GetObjects()), ElementsAre("low"));
    EXPECT_TRUE(root.GetFirstChild()->IsLeaf());
    EXPECT_TRUE(root.GetSecondChild()->IsLeaf());
}

TEST_F(LevelBranchTest, ObjectsAtOnePointStayTogetherInOneLeaf)
{
    for (int i = 0; i < 50; ++i)
        Place("same" + std::to_string(i), 3.0f, 4.0f, 5.0f);
    Build();

    // No axis can separate equal centres, and a split that leaves one side empty would go on
    // without progress, so all 50 stay in the root.
    EXPECT_TRUE(root.IsLeaf());
    EXPECT_EQ(root.GetObjects().size(), 50U);
}

// Four objects at the corners of a square; x and y both split them, into
// different halves. The axis whose halves use fewer materials wins; on a tie
// x stays.
TEST_F(LevelBranchTest, TheAxisWithFewerMaterialsWinsAndXStaysOnAFullTie)
{
    struct Case
    {
        const char* what;
        int materialOf[4]; // corners (0,0), (10,0), (0,10), (10,10)
        const char* firstChild[2];
        int childMaterials[2];
    };
    // An index of -1 means no material. With materials {0, 0, 1, 1} a cut in x leaves two
    // materials in each half, four in total, while a cut in y leaves one in each, so y wins. With
    // {0, 1, 0, 0} both cuts come to three, so this too is a tie, and x stays because the spread
    // is 10 both ways.
    const Case cases[] = {
        {"no materials: a tie", {-1, -1, -1, -1}, {"c10", "c11"}, {0, 0}},
        {"rows share a material: y", {0, 0, 1, 1}, {"c01", "c11"}, {1, 1}},
        {"columns share a material: x", {0, 1, 0, 1}, {"c10", "c11"}, {1, 1}},
        {"all the same: a tie", {0, 0, 0, 0}, {"c10", "c11"}, {1, 1}},
        {"one corner apart: x", {0, 1, 0, 0}, {"c10", "c11"}, {2, 1}},
    };
    CPMaterial* materials[2] = {new CPMaterial, new CPMaterial};
    for (const Case& c : cases)
    {
        // Each case starts from an empty list and a new branch, so no object or split of the case
        // before is left. The two materials are shared by all cases.
        objects.clear();
        const char* names[4] = {"c00", "c10", "c01", "c11"};
        const float corners[4][2] = {{0, 0}, {10, 0}, {0, 10}, {10, 10}};
        for (int i = 0; i < 4; ++i)
        {
            CPGameObject* object = Place(names[i], corners[i][0], corners[i][1]);
            if (c.materialOf[i] >= 0)
                GiveMaterial(object, materials[c.materialOf[i]]);
        }
        CPLevelBranch branch;
        branch.SetObjects(objects);
        branch.Build();
        ASSERT_FALSE(branch.IsLeaf()) << c.what;
        EXPECT_THAT(Names(branch.GetFirstChild()->GetObjects()),
                    ElementsAre(c.firstChild[0], c.firstChild[1]))
            << c.what;
        EXPECT_EQ(branch.GetFirstChild()->GetMaterialCount(), c.childMaterials[0]) << c.what;
        EXPECT_EQ(branch.GetSecondChild()->GetMaterialCount(), c.childMaterials[1]) << c.what;
    }
}

// Without materials every split ties; centres spread 10 across and 40 along
// are cut across their length, not along it.
TEST_F(LevelBranchTest, OnAMaterialTieTheAxisOfTheWiderSpreadSplits)
{
    Place("near", 0.0f, 0.0f);
    Place("near right", 10.0f, 0.0f);
    Place("far", 0.0f, 40.0f);
    Place("far right", 10.0f, 40.0f);
    Build();

    ASSERT_FALSE(root.IsLeaf());
    // The centres spread 40 in y and 10 in x, so y is cut although x would win a full tie. The
    // half with the greater y becomes the first child.
    EXPECT_THAT(Names(root.GetFirstChild()->GetObjects()), ElementsAre("far", "far right"));
    EXPECT_THAT(Names(root.GetSecondChild()->GetObjects()), ElementsAre("near", "near right"));
}

TEST_F(LevelBranchTest, CountsDistinctMaterialsOfStaticMeshTreesAndShadows)
{
    CPMaterial* a = new CPMaterial;
    CPMaterial* b = new CPMaterial;
    CPMaterial* shadow = new CPMaterial;
    CPGameObject* first = Place("first", 0.0f, 0.0f);
    GiveMaterial(first, a);
    first->SetShadowMaterial(shadow);
    auto* child = new CPGameObject("child");
    GiveMaterial(child, b);
    first->AddChild(child);
    CPGameObject* same = Place("same", 5.0f, 0.0f);
    GiveMaterial(same, a);
    CPGameObject* moving = Place("moving", 9.0f, 0.0f);
    GiveMaterial(moving, new CPMaterial);
    // The object is marked as moving before SetObjects, which sorts static from dynamic ones.
    moving->SetStatic(false);

    root.SetObjects(objects);

    // The three are a, b and the shadow. The second use of a adds nothing, b counts although its
    // object is only a child of a listed one, and the moving object's material is left out.
    EXPECT_EQ(root.GetMaterialCount(), 3);
    EXPECT_THAT(Names(root.GetStaticObjects()), ElementsAre("first", "same"));
    EXPECT_THAT(Names(root.GetDynamicObjects()), ElementsAre("moving"));
}

TEST_F(LevelBranchTest, LeavesPartitionTheObjects)
{
    for (int i = 0; i < 40; ++i)
        Place("o" + std::to_string(i), static_cast<float>(i % 7) * 9.0f,
              static_cast<float>(i % 5) * 4.0f, static_cast<float>(i % 3));
    Build();

    std::vector<CPGameObject*> leaves;
    CollectLeafObjects(root, leaves);
    EXPECT_EQ(leaves.size(), objects.size());
    // The plain count would miss one object lost and another held twice; the set shows that the
    // entries are distinct as well.
    EXPECT_EQ(std::set<CPGameObject*>(leaves.begin(), leaves.end()).size(), objects.size());
}

// Centres doubling in x split one object off per level; with thousands of
// objects the depth stays bounded and every object still lands in one leaf.
TEST_F(LevelBranchTest, BuildIsBoundedInDepthForThousandsOfObjects)
{
    constexpr int kChain = 120;
    constexpr int kGrid = 5000 - kChain;
    for (int i = 0; i < kChain; ++i)
        Place("chain", std::ldexp(1.0f, i), 0.0f);
    for (int i = 0; i < kGrid; ++i)
        Place("grid", static_cast<float>(i % 70) * 3.0f, static_cast<float>(i / 70) * 3.0f,
              static_cast<float>(i % 4));
    Build();

    EXPECT_LE(root.GetDepth(), CPLevelBranch::kMaxDepth);
    // A binary tree whose leaves each hold at least one object has at most n leaves and n - 1
    // inner branches for n objects.
    EXPECT_LE(root.CountBranches(), 2 * 5000 - 1);
    std::vector<CPGameObject*> leaves;
    CollectLeafObjects(root, leaves);
    EXPECT_EQ(std::set<CPGameObject*>(leaves.begin(), leaves.end()).size(), 5000U);
}

TEST_F(LevelBranchTest, CullingQueuesObjectsInsideAndStraddlingTheFrustum)
{
    Place("ahead", 50.0f, 0.0f);
    Place("behind", -50.0f, 0.0f);
    Place("far left", 50.0f, 500.0f);
    // With a half extent of 5 this box runs from -7 to 3 in x: its centre is behind, but its front
    // reaches into view. A test of the centre alone would lose it.
    Place("straddling", -2.0f, 0.0f, 0.0f, 5.0f);
    Place("beyond far", 2000.0f, 0.0f);
    Build();

    EXPECT_THAT(Cull(), UnorderedElementsAre("ahead", "straddling"));
}

TEST_F(LevelBranchTest, CullingIntoTheRenderQueueCountsTheLeafObjects)
{
    CPRender render;
    CPRender* previous = g_Render;
    // Cull without a sink reaches the queue through this global, so it has to point at the local
    // renderer for the length of the test.
    g_Render = &render;
    auto* queue = new CPRenderQueue;
    render.SetRenderQueue(queue);
    Place("ahead", 50.0f, 0.0f);
    Place("behind", -50.0f, 0.0f);
    Build();

    root.Cull(camera);

    // This is a non-fatal check on purpose of order: the lines after it must run, or the global
    // would keep pointing at a renderer that is gone. The queue is detached before it is deleted
    // for the same reason.
    EXPECT_EQ(render.GetObjectCount(), 1);
    render.SetRenderQueue(nullptr);
    delete queue;
    g_Render = previous;
}

// With "distance" 200 and records {A, 50} and {B, 100} after the first: the
// object up to 50, A to 100, B to 200, nothing beyond.
TEST_F(LevelBranchTest, StaticObjectsDrawTheLevelOfDetailForTheirDistance)
{
    g_Distance = 200;
    CPGameObject* object = Place("self", 0.0f, 0.0f);
    // The object is its own first record, starting at 0, so it is drawn itself when near.
    object->AddLod(object, 0);
    object->AddLod(new CPGameObject("A"), 50);
    object->AddLod(new CPGameObject("B"), 100);
    root.SetObjects(objects);
    struct Case
    {
        float distance;
        std::vector<std::string> drawn;
    };
    // Each limit belongs to the nearer record: 50 still draws the object itself and 50.5 draws A.
    // At 200 B is still drawn. A distance that is not a number draws nothing.
    const Case cases[] = {{0.0f, {"self"}}, {50.0f, {"self"}},
                          {50.5f, {"A"}},   {100.0f, {"A"}},
                          {150.0f, {"B"}},  {200.0f, {"B"}},
                          {200.5f, {}},     {std::numeric_limits<float>::quiet_NaN(), {}}};
    for (const Case& c : cases)
    {
        RecordingSink sink;
        root.Draw({c.distance, 0.0f, 0.0f}, sink);
        EXPECT_EQ(sink.names, c.drawn) << "distance " << c.distance;
    }
}

TEST_F(LevelBranchTest, ObjectsWithoutRecordsAndDynamicObjectsDrawAtAnyDistance)
{
    g_Distance = 10;
    Place("plain", 0.0f, 0.0f);
    Place("moving", 0.0f, 0.0f)->SetStatic(false);
    root.SetObjects(objects);

    RecordingSink sink;
    root.Draw({1.0e6f, 0.0f, 0.0f}, sink);

    // The view distance of 10 limits only objects with records, so both are drawn from a million
    // units away. Dynamic objects come first, although this one was placed last.
    EXPECT_THAT(sink.names, ElementsAre("moving", "plain"));
}

// A view distance whose square does not fit in an int still compares right.
TEST_F(LevelBranchTest, LargeViewDistancesDoNotOverflow)
{
    // The square of 50000 is 2.5e9 and that of 47000 is about 2.2e9, both above the int limit of
    // about 2.147e9.
    g_Distance = 50000;
    CPGameObject* object = Place("self", 0.0f, 0.0f);
    object->AddLod(object, 0);
    object->AddLod(new CPGameObject("far"), 47000);
    root.SetObjects(objects);

    RecordingSink sink;
    root.Draw({48000.0f, 0.0f, 0.0f}, sink);

    EXPECT_THAT(sink.names, ElementsAre("far"));
}

TEST_F(LevelBranchTest, PickingReportsTheNearestHitAcrossChildren)
{
    Place("near", 10.0f, 0.0f);
    // The half with the greater x is the first child, so the farther object sits in front of the
    // nearer one in the tree. The first hit found is therefore not necessarily the right one.
    Place("far", 30.0f, 0.0f);
    Place("aside", 20.0f, 40.0f);
    Build();
    ASSERT_FALSE(root.IsLeaf());

    CPRayQuery query;
    query.origin = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    query.direction = D3DXVECTOR3(1.0f, 0.0f, 0.0f);
    query.length = 100.0f;
    ASSERT_TRUE(root.PickRay(query));
    EXPECT_EQ(query.hitObject->GetName(), "near");
    // The length goes in as the reach of the ray and comes out as the distance to the hit: the box
    // around 10 starts at 9.
    EXPECT_NEAR(query.length, 9.0f, 1e-4f);

    CPRayQuery miss;
    miss.origin = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    miss.direction = D3DXVECTOR3(0.0f, -1.0f, 0.0f);
    miss.length = 100.0f;
    EXPECT_FALSE(root.PickRay(miss));
    EXPECT_FALSE(miss.hitObject.IsSet());
}

TEST_F(LevelBranchTest, NearbySearchesLookAroundTheQueryPoint)
{
    Place("at origin", 0.0f, 0.0f);
    Place("there", 100.0f, 100.0f);
    Place("next to there", 103.0f, 100.0f);
    Place("far", 500.0f, -300.0f);
    Build();

    struct Case
    {
        D3DXVECTOR3 point;
        float radius;
        std::vector<std::string> found;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {{100.0f, 100.0f, 0.0f}, 1.0f, {"there"}},
        {{101.5f, 100.0f, 0.0f}, 1.0f, {"there", "next to there"}},
        {{0.0f, 0.0f, 0.0f}, 1.0f, {"at origin"}},
        {{250.0f, 250.0f, 0.0f}, 5.0f, {}},
        {{100.0f, 100.0f, 0.0f}, -1.0f, {}},
        {{100.0f, 100.0f, 0.0f}, nan, {}},
        {{nan, 100.0f, 0.0f}, 10.0f, {}},
    };
    for (const Case& c : cases)
    {
        // At x 101.5 with radius 1 both centres are 1.5 away, yet both objects are found, so their
        // extent counts and not just the centre. A negative or NaN radius finds nothing, even with
        // the point inside an object.
        EXPECT_THAT(Nearby(c.point, c.radius), testing::UnorderedElementsAreArray(c.found))
            << c.point.x << " " << c.point.y << " radius " << c.radius;
    }
}

TEST_F(LevelBranchTest, DeactivationEndsOnlyTheBranchsDynamicObjects)
{
    CPGameObject* moving = Place("moving", 0.0f, 0.0f);
    moving->SetStatic(false);
    CPGameObject* wall = Place("wall", 10.0f, 0.0f);
    moving->Activate(1);
    wall->Activate(1);
    Build();
    ASSERT_FALSE(root.IsLeaf());

    // The root has been split, so the call on it must also take effect for an object that now lies
    // in a child.
    root.DeactivateObjects();

    EXPECT_FALSE(moving->IsActive());
    EXPECT_TRUE(wall->IsActive());
}

// A deleted object is never handed out again, even when a new object takes
// its address.
TEST_F(LevelBranchTest, DeletedObjectsAreNeverReturned)
{
    CPGameObject* doomed = Place("doomed", 50.0f, 0.0f);
    doomed->SetStatic(false);
    Place("kept", 60.0f, 0.0f);
    Build();
    // Emptying the list deletes nothing: the branch still finds "kept" below, and the doomed
    // object is deleted by hand.
    objects.clear();

    delete doomed;
    CPGameObject* successor = Place("successor", 50.0f, 0.0f);
    successor->SetStatic(false);
    // The successor is dynamic and active but was not given to the branch. If it takes the old
    // address, a stale pointer would show by switching it off in DeactivateObjects.
    successor->Activate(1);

    EXPECT_THAT(Cull(), ElementsAre("kept"));
    EXPECT_THAT(Nearby({50.0f, 0.0f, 0.0f}, 20.0f), ElementsAre("kept"));
    EXPECT_THAT(Names(root.GetObjects()), ElementsAre("kept"));
    root.DeactivateObjects();
    EXPECT_TRUE(successor->IsActive());
    CPRayQuery query;
    query.origin = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    query.direction = D3DXVECTOR3(1.0f, 0.0f, 0.0f);
    query.length = 100.0f;
    ASSERT_TRUE(root.PickRay(query));
    // The deleted object stood at 50, nearer than the one at 60, so it would win the pick if it
    // were still read.
    EXPECT_EQ(query.hitObject->GetName(), "kept");
}

// Objects with non-finite positions build, never grow a box and leave the
// others found as before.
TEST_F(LevelBranchTest, NonFinitePositionsLeaveTheOthersFound)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Place("nan", nan, 0.0f);
    Place("ahead", 50.0f, 0.0f);
    Place("infinite", std::numeric_limits<float>::infinity(), nan);
    Place("aside", 50.0f, 20.0f);
    Place("behind", -50.0f, 0.0f);
    Build();

    EXPECT_TRUE(std::isfinite(root.GetBox().minimum.x));
    EXPECT_TRUE(std::isfinite(root.GetBox().maximum.x));
    EXPECT_LE(root.GetDepth(), CPLevelBranch::kMaxDepth);
    std::vector<CPGameObject*> leaves;
    CollectLeafObjects(root, leaves);
    // Objects without a usable position are still kept in the leaves; they are not dropped.
    EXPECT_EQ(leaves.size(), objects.size());
    EXPECT_THAT(Nearby({50.0f, 0.0f, 0.0f}, 1.0f), ElementsAre("ahead"));
    const std::vector<std::string> drawn = Cull();
    // Only the finite objects are pinned down, so the test leaves open whether the other two are
    // drawn.
    EXPECT_THAT(drawn, testing::IsSupersetOf({"ahead", "aside"}));
    EXPECT_THAT(drawn, testing::Not(testing::Contains("behind")));
}

TEST_F(LevelBranchTest, NewObjectsDropTheChildrenAndAnEmptyListKeepsTheBox)
{
    Place("crate", 10.0f, 0.0f);
    // A null entry in the list is skipped, so the names below can be read without a check and the
    // box covers only the two real objects.
    objects.emplace_back(nullptr);
    Place("barrel", 20.0f, 0.0f);
    Build();

    EXPECT_THAT(Names(root.GetObjects()), ElementsAre("crate", "barrel"));
    EXPECT_FALSE(root.IsLeaf());
    root.SetObjects({});
    EXPECT_THAT(root.GetObjects(), IsEmpty());
    EXPECT_TRUE(root.IsLeaf());
    // The old box remains: from 10 - 1 to 20 + 1 in x, although the branch now holds nothing.
    EXPECT_EQ(root.GetBox().minimum, D3DXVECTOR3(9.0f, -1.0f, -1.0f));
    EXPECT_EQ(root.GetBox().maximum, D3DXVECTOR3(21.0f, 1.0f, 1.0f));
}
