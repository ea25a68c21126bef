/*
 * Checks how a quad tree sorts objects into leaves by x and y, and which of them a walk hands to a
 * sink. Place creates objects and collects them in a list, Build makes the tree from that list,
 * and Walk renders it through the culling camera into a recording sink whose calls are compared.
 * An object placed after a Build is not in the tree until the next one. Depth and view distance
 * come from global settings, which the tests change and the teardown resets.
 */
#include "Render/PIVBlock.h"
#include "Render/PMaterial.h"
#include "Render/PPerspectiveCamera.h"
#include "Render/PQuadNode.h"
#include "Render/PQuadNodeSink.h"
#include "Render/PRender.h"
#include "Render/PRenderObject.h"
#include "Render/PRenderQueue.h"
#include "core/ConfigSettings.h"
#include "core/Globals.h"
#include "core/POrientedBox.h"

#include "tests/render/NodeTestObjects.h"
#include "tests/support/CullingCamera.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

namespace
{

// Keeps what a walk hands over, as "tree name" and "single name".
class RecordingSink : public CPQuadNodeSink
{
public:
    void AddTree(CPGameObject& object) override { calls.push_back("tree " + object.GetName()); }
    void AddObject(CPGameObject& object) override { calls.push_back("single " + object.GetName()); }

    std::vector<std::string> calls;
};

// A root over x and y in -100..100 and z in -10..10, seen through the
// culling camera.
class QuadNodeTest : public NodeTest
{
protected:
    void SetUp() override
    {
        NodeTest::SetUp();
        PlaceCullingCamera(camera);
        // The bounds are given as a centre and half extents, not as two corners.
        root.SetBounds({0.0f, 0.0f, 0.0f}, {100.0f, 100.0f, 10.0f});
    }
    void TearDown() override
    {
        // Tests change g_QuadLevels and g_Distance, which would otherwise carry over into the
        // tests that run next.
        ResetConfigSettings();
        // The list lets go of its objects before the base fixture cleans up the ones still alive.
        objects.clear();
        NodeTest::TearDown();
    }

    // An object at the point with a box of half extent 1 around it.
    CPGameObject* Place(const std::string& name, float x, float y, float z = 0.0f)
    {
        CPGameObject* object = MakeOwner(x, y, z, name);
        object->SetBoundingBox(CPOrientedBox({0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}));
        // The box is given around the object's own origin and reaches its place only through the
        // transforms. For an object at (50, 20) it then spans 49 to 51 in x and 19 to 21 in y.
        object->MarkTransformsDirty();
        object->UpdateTransforms();
        objects.emplace_back(object);
        return object;
    }

    void Build(int quadLevels)
    {
        // The build reads the depth from this global, so it has to be set before the call.
        g_QuadLevels = quadLevels;
        root.Build(objects, 0);
    }

    std::vector<std::string> Walk()
    {
        // A new sink for each walk, so calls from an earlier walk never mix in.
        RecordingSink sink;
        root.Render(camera, sink);
        return sink.calls;
    }

    CPPerspectiveCamera camera;
    CPQuadNode root;
    CPGameObject::ObjectList objects;
};

// Follows the first child only, which gives the depth of the whole tree as long as all branches
// are divided equally deep.
int LeafDepth(const CPQuadNode& node)
{
    const CPQuadNode* child = node.GetChild(0);
    return child == nullptr ? 0 : 1 + LeafDepth(*child);
}

// Expects a node with children to have all of them, as after a Build; a node given a single child
// by SetChild would lead to a null dereference.
int CountLeaves(const CPQuadNode& node)
{
    if (!node.HasChildren())
        return 1;
    int leaves = 0;
    for (int i = 0; i < CPQuadNode::kChildCount; ++i)
        leaves += CountLeaves(*node.GetChild(i));
    return leaves;
}

std::vector<std::string> Names(const std::vector<CPGameObject*>& objects)
{
    std::vector<std::string> names;
    for (const CPGameObject* object : objects)
        names.push_back(object->GetName());
    return names;
}

} // namespace

TEST_F(QuadNodeTest, DepthFollowsQuadLevelsWithinItsBounds)
{
    struct Case
    {
        int quadLevels;
        int depth;
    };
    // Negative settings count as 0, and the million is cut to 8 levels, which keeps a wrong
    // setting from growing the tree without end.
    for (const Case& c : {Case{-3, 0}, Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{1000000, 8}})
    {
        CPQuadNode node;
        node.SetBounds({0.0f, 0.0f, 0.0f}, {100.0f, 100.0f, 10.0f});
        g_QuadLevels = c.quadLevels;
        node.Build({}, 0);
        EXPECT_EQ(LeafDepth(node), c.depth) << "quadlevels " << c.quadLevels;
        // Each level multiplies the leaves by four: depth 2 has 1 << 4 = 16, while depth 8 would
        // have 65536, so only small trees are counted.
        if (c.depth <= 2)
        {
            EXPECT_EQ(CountLeaves(node), 1 << (2 * c.depth)) << "quadlevels " << c.quadLevels;
        }
    }
}

TEST_F(QuadNodeTest, DepthZeroKeepsEveryObjectInTheRootInOrder)
{
    Place("b", 50.0f, 20.0f);
    Place("a", -50.0f, -20.0f);
    Build(0);
    EXPECT_FALSE(root.HasChildren());
    // The names are placed in reverse alphabetical order, so a sorted list would not pass.
    EXPECT_THAT(Names(root.GetObjects()), ElementsAre("b", "a"));
    // The root's bounds cover its objects' boxes.
    EXPECT_EQ(root.GetBounds()->minimum, D3DXVECTOR3(-51.0f, -21.0f, -1.0f));
    // These are 50 + 1 and 20 + 1: with objects in it the node shrinks from its given 100 to their
    // boxes.
    EXPECT_EQ(root.GetBounds()->maximum, D3DXVECTOR3(51.0f, 21.0f, 1.0f));
}

TEST_F(QuadNodeTest, ObjectsGoToTheirQuadrantsInOrder)
{
    Place("minus minus", -50.0f, -50.0f);
    Place("plus plus", 50.0f, 50.0f);
    Place("plus minus", 50.0f, -50.0f);
    Place("minus plus", -50.0f, 50.0f);
    Place("plus plus 2", 20.0f, 70.0f);
    Build(1);
    // The children do not run row by row: 0 is minus x and minus y, 1 is plus and plus, 2 is plus
    // x and minus y, 3 is minus x and plus y. Code that picks a child by index depends on this
    // order.
    EXPECT_THAT(Names(root.GetChild(0)->GetObjects()), ElementsAre("minus minus"));
    EXPECT_THAT(Names(root.GetChild(1)->GetObjects()), ElementsAre("plus plus", "plus plus 2"));
    EXPECT_THAT(Names(root.GetChild(2)->GetObjects()), ElementsAre("plus minus"));
    EXPECT_THAT(Names(root.GetChild(3)->GetObjects()), ElementsAre("minus plus"));
}

TEST_F(QuadNodeTest, ABuildReplacesAnEarlierOne)
{
    Place("first", 50.0f, 20.0f);
    Build(1);
    objects.clear();
    Place("second", 60.0f, 20.0f);
    // Building with 0 levels over a divided tree has to drop the old children too, or "first"
    // would still be drawn from one of them.
    Build(0);
    EXPECT_FALSE(root.HasChildren());
    EXPECT_THAT(Names(root.GetObjects()), ElementsAre("second"));
    EXPECT_THAT(Walk(), ElementsAre("tree second"));
}

TEST_F(QuadNodeTest, EmptyLeavesKeepTheirCellsAndTheRootCoversThem)
{
    Place("inside", 50.0f, 50.0f);
    Build(1);
    // Child 0 holds no object, so it has no boxes to shrink to and keeps its quarter of the root,
    // -100 to 0 in x and y.
    const CPAABox* empty = root.GetChild(0)->GetBounds();
    EXPECT_EQ(empty->minimum, D3DXVECTOR3(-100.0f, -100.0f, -10.0f));
    EXPECT_EQ(empty->maximum, D3DXVECTOR3(0.0f, 0.0f, 10.0f));
    EXPECT_EQ(root.GetChild(1)->GetBounds()->minimum, D3DXVECTOR3(49.0f, 49.0f, -1.0f));
    // The root joins the bounds of its children, and the empty leaves still reach to its old
    // edges.
    EXPECT_EQ(root.GetBounds()->minimum, D3DXVECTOR3(-100.0f, -100.0f, -10.0f));
    EXPECT_EQ(root.GetBounds()->maximum, D3DXVECTOR3(100.0f, 100.0f, 10.0f));
}

// Objects on a dividing line, outside the root's box or outside its z range
// still land in a leaf, whose bounds grow to cover them, and are drawn.
TEST_F(QuadNodeTest, ObjectsOnSplitLinesOrOutsideTheRootAreStillDrawn)
{
    // With two levels the dividing lines lie at 0 and at 50 to either side, so this object touches
    // a line in x, the next one in y and the third in both.
    Place("on x line", 50.0f, 30.0f);
    Place("on y line", 70.0f, 0.0f);
    Place("on both lines", 50.0f, 0.0f);
    Place("beyond the root", 150.0f, -20.0f);
    Place("above the root", 60.0f, 10.0f, 20.0f);
    Build(2);
    EXPECT_THAT(Walk(),
                UnorderedElementsAre("tree on x line", "tree on y line", "tree on both lines",
                                     "tree beyond the root", "tree above the root"));
    // The object at x = 150 has a box up to 151, and the one at z = 20 up to 21. Without this
    // growth the culling would drop objects that lie outside the original box.
    EXPECT_GE(root.GetBounds()->maximum.x, 151.0f);
    EXPECT_GE(root.GetBounds()->maximum.z, 21.0f);
}

TEST_F(QuadNodeTest, OnlyLeavesInTheFrustumAreDrawn)
{
    Place("ahead left", 50.0f, 20.0f);
    Place("ahead right", 50.0f, -20.0f);
    Place("behind", -50.0f, 20.0f);
    Place("far aside", 5.0f, -90.0f);
    // Leaves are drawn whole, so the objects must not share one: the second level parts "far
    // aside" at y = -90 from "ahead right" at y = -20.
    Build(2);
    EXPECT_THAT(Walk(), UnorderedElementsAre("tree ahead left", "tree ahead right"));
}

// A leaf whose box straddles the frustum's side is drawn whole.
TEST_F(QuadNodeTest, ALeafStraddlingTheFrustumIsDrawn)
{
    Place("in view", 60.0f, 10.0f);
    Place("out of view", 10.0f, 45.0f);
    // One level puts both objects into the same leaf, whose box runs from 9 to 61 in x and from 9
    // to 46 in y and so reaches into the view.
    Build(1);
    EXPECT_THAT(Walk(), ElementsAre("tree in view", "tree out of view"));
}

// The distance is compared squared: a negative one counts as its size.
TEST_F(QuadNodeTest, LeavesAtOrBeyondTheViewDistanceAreNotDrawn)
{
    // The point (30, 40) is 50 from the origin. The distance is taken to the middle of the leaf:
    // the nearest corner of its box, at about 48.6, would already be drawn at 49.
    Place("five tens away", 30.0f, 40.0f);
    Build(0);
    struct Case
    {
        int distance;
        bool drawn;
    };
    // At 50 the squares are equal and the leaf is left out, while -60 gives 3600 against 2500 and
    // draws it. The smallest int has a square far beyond the int range, so the comparison needs a
    // wider type.
    for (const Case& c : {Case{49, false}, Case{50, false}, Case{51, true}, Case{0, false},
                          Case{-60, true}, Case{-50, false}, Case{-2147483647 - 1, true}})
    {
        g_Distance = c.distance;
        EXPECT_EQ(Walk().size(), c.drawn ? 1u : 0u) << "distance " << c.distance;
    }
}

TEST_F(QuadNodeTest, SingleObjectsAreQueuedAloneAfterTheTrees)
{
    Place("tree", 50.0f, 0.0f);
    Build(0);
    // Added to the root after the build, so it is not sorted into a leaf and reaches the sink
    // through AddObject.
    root.AddSingleObject(MakeOwner(50.0f, 0.0f, 0.0f, "alone"));
    // Null objects are ignored by both ways of adding, so the walk below shows just the two real
    // ones.
    root.AddObject(nullptr);
    root.AddSingleObject(nullptr);
    EXPECT_THAT(Walk(), ElementsAre("tree tree", "single alone"));
}

TEST_F(QuadNodeTest, EndedObjectsAreSkipped)
{
    CPGameObject* ended = Place("ended", 50.0f, 10.0f);
    Place("kept", 50.0f, 20.0f);
    Build(1);
    // Drops the fixture's hold on the object before it is deleted. The tree still lists it in the
    // leaf it shares with "kept", and the walk has to pass over it.
    objects.clear();
    delete ended;
    EXPECT_THAT(Walk(), ElementsAre("tree kept"));
}

TEST_F(QuadNodeTest, TheObjectCounterCountsDrawnObjectsOnly)
{
    CPRender render;
    CPRender* previous = g_Render;
    g_Render = &render;
    Place("ahead", 50.0f, 20.0f);
    Place("ahead too", 55.0f, 25.0f);
    Place("behind", -50.0f, 20.0f);
    Build(2);
    Walk();
    EXPECT_EQ(render.GetObjectCount(), 2);
    // The renderer is a local object, so the global must stop pointing to it before the function
    // ends.
    g_Render = previous;
}

TEST_F(QuadNodeTest, WithoutASinkTheWalkFillsTheRenderersQueue)
{
    // Both meshes share one material and would land in the same batch, so the node count shows
    // whether "behind" was left out.
    auto* material = new CPMaterial;
    for (CPGameObject* object : {Place("ahead", 50.0f, 20.0f), Place("behind", -50.0f, 20.0f)})
    {
        auto* mesh = new CPRenderObject(object);
        mesh->SetMaterial(material);
        object->SetVisual(mesh, CPGameObject::kStaticMesh);
    }
    Build(1);
    CPRender* previous = g_Render;
    // The first walk has no renderer and the second a renderer without a queue; both have to pass
    // without effect, and only the third can fill a batch.
    g_Render = nullptr;
    root.Render(camera);
    CPRender render;
    g_Render = &render;
    root.Render(camera);
    auto* queue = new CPRenderQueue;
    render.SetRenderQueue(queue);
    root.Render(camera);
    g_Render = previous;
    const CPIVBlock* batch = queue->FindBatch(material);
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->GetNodeCount(), 1u);
}

TEST_F(QuadNodeTest, NodesWithoutBoundsStayLeavesAndDrawNothing)
{
    CPQuadNode bare;
    // The object is there, but without bounds there is nothing to test against the view, so the
    // walk leaves it out.
    bare.AddObject(MakeOwner(10.0f, 0.0f, 0.0f, "unplaced"));
    RecordingSink sink;
    bare.Render(camera, sink);
    EXPECT_THAT(sink.calls, IsEmpty());

    g_QuadLevels = 2;
    CPQuadNode unbounded;
    // Two levels are asked for, but a node without bounds has no area to divide and stays a leaf.
    unbounded.Build({}, 0);
    EXPECT_FALSE(unbounded.HasChildren());
}

TEST_F(QuadNodeTest, SetChildReplacesTheChildAndIgnoresBadIndices)
{
    auto first = std::make_unique<CPQuadNode>();
    first->SetBounds({1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    root.SetChild(2, std::move(first));
    auto second = std::make_unique<CPQuadNode>();
    const CPQuadNode* kept = second.get();
    root.SetChild(2, std::move(second));
    // Valid indices are 0 to 3, so 4 and -1 lie just outside on either side; the nodes passed with
    // them are dropped.
    root.SetChild(4, std::make_unique<CPQuadNode>());
    root.SetChild(-1, std::make_unique<CPQuadNode>());
    EXPECT_EQ(root.GetChild(2), kept);
    EXPECT_EQ(root.GetChild(4), nullptr);
    EXPECT_TRUE(root.HasChildren());
}
