/*
 * Pins down the behaviour of a game object: its place in a tree, its matrices, its boxes, ray
 * picking, its flags and its visual. A typical test builds a small tree with NewChild or
 * NewPickable, sets positions, and calls UpdateTransforms on the root, which carries matrices and
 * boxes down to the descendants. Picking comes after that update, because the update is what
 * places the part boxes in the world. A CPRayQuery carries both the question and the answer, so a
 * fresh one is built for each pick. The suite names are aliases of one fixture, which supplies the
 * shared receiver.
 */
#include "core/PGameObject.h"

#include "core/PRayQuery.h"
#include "tests/core/GameObjectFakes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using testing::ElementsAre;

using GameObjectTree = GameObjectTest;
using GameObjectTransforms = GameObjectTest;
using GameObjectBoxes = GameObjectTest;
using GameObjectPicking = GameObjectTest;
using GameObjectFlags = GameObjectTest;

// Used for values that went through sines or matrix products. Near 10 neighbouring floats lie
// about 1e-6 apart, so this allows some ten steps of rounding. Values that are merely stored or
// copied are compared exactly instead.
constexpr float kTolerance = 1e-5f;

// Keeps the order of the list and any repeated names, so ElementsAre on the result checks order as
// well as content.
std::vector<std::string> Names(const CPGameObject::ObjectList& objects)
{
    std::vector<std::string> names;
    for (const auto& object : objects)
        names.push_back(object->GetName());
    return names;
}

// The parent does not own the child: deleting the parent leaves the child alive with no parent.
CPGameObject* NewChild(CPGameObject* parent, const std::string& name)
{
    auto* child = new CPGameObject(name);
    parent->AddChild(child);
    return child;
}

// A rotation of `degrees` about the z axis.
D3DXQUATERNION RotationZ(float degrees)
{
    // A quaternion holds the sine and cosine of half the angle: 90 degrees gives (0, 0, 0.7071,
    // 0.7071).
    const float half = D3DXToRadian(degrees) / 2.0f;
    return {0.0f, 0.0f, std::sin(half), std::cos(half)};
}

void SetRotation(CPGameObject& object, const D3DXQUATERNION& rotation)
{
    object.SetRotation(rotation.x, rotation.y, rotation.z, rotation.w);
}

void ExpectMatrixNear(const D3DXMATRIX& actual, const D3DXMATRIX& expected)
{
    // Compares cell by cell because the matrix's own equality is exact; the message names the cell
    // that differs.
    for (UINT row = 0; row < 4; ++row)
    {
        for (UINT column = 0; column < 4; ++column)
            EXPECT_NEAR(actual(row, column), expected(row, column), kTolerance)
                << "row " << row << ", column " << column;
    }
}

void ExpectVectorNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, kTolerance);
    EXPECT_NEAR(actual.y, expected.y, kTolerance);
    EXPECT_NEAR(actual.z, expected.z, kTolerance);
}

D3DXVECTOR3 Transformed(const D3DXVECTOR3& point, const D3DXMATRIX& matrix)
{
    D3DXVECTOR3 result;
    // TransformCoord treats the point as having w = 1, so the translation row counts. The call
    // returns a pointer to the local result, which is copied out before it goes away.
    return *D3DXVec3TransformCoord(&result, &point, &matrix);
}

// A part box of half size 1 around `centre`, placed by its local matrix.
CPOrientedBox UnitPartAt(const D3DXVECTOR3& centre)
{
    CPOrientedBox box(D3DXVECTOR3(), D3DXVECTOR3(1.0f, 1.0f, 1.0f));
    D3DXMATRIX placement;
    // The centre goes into the matrix and not into the box's constructor, so tests using this box
    // also exercise the placing of parts.
    box.SetLocalMatrix(*D3DXMatrixTranslation(&placement, centre.x, centre.y, centre.z));
    return box;
}

// A query along +x from x = -10 that searches 100 units.
CPRayQuery RayAlongX()
{
    CPRayQuery query;
    query.origin = D3DXVECTOR3(-10.0f, 0.0f, 0.0f);
    query.direction = D3DXVECTOR3(1.0f, 0.0f, 0.0f);
    // On the way in this is the search limit; after a hit it holds the distance to the hit.
    query.length = 100.0f;
    return query;
}

// An object at the origin with unit part boxes at the given centres.
CPGameObject* NewPickable(const std::string& name, const std::vector<D3DXVECTOR3>& parts,
                          CPGameObject* parent = nullptr)
{
    // The part centres are relative to the object, so moving it moves its boxes at the next
    // UpdateTransforms.
    auto* object = parent != nullptr ? NewChild(parent, name) : new CPGameObject(name);
    for (const D3DXVECTOR3& centre : parts)
        object->AddPartBox(UnitPartAt(centre));
    return object;
}
} // namespace

// Construction

TEST_F(GameObjectTree, StartsAsAnInactiveStaticRootAtTheOrigin)
{
    auto* object = new CPGameObject("crate");
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);

    EXPECT_EQ(object->GetName(), "crate");
    EXPECT_EQ(object->GetTypeName(), "CPGameObject - crate");
    EXPECT_EQ(object->GetInstanceSize(), sizeof(CPGameObject));
    EXPECT_FALSE(object->GetParent().IsSet());
    EXPECT_TRUE(object->GetChildren().empty());
    EXPECT_EQ(object->GetPosition(), D3DXVECTOR3());
    EXPECT_EQ(object->GetRotation(), D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(object->GetParentMatrix(), identity);
    EXPECT_EQ(object->GetLocalMatrix(), identity);
    EXPECT_EQ(object->GetWorldMatrix(), identity);
    // Both flags start set. Dirty means the first UpdateTransforms does its work even if nobody
    // moved the object; the changed flag is cleared by the first move.
    EXPECT_TRUE(object->AreTransformsDirty());
    EXPECT_TRUE(object->HasTransformChanged());
    EXPECT_TRUE(object->IsStatic());
    EXPECT_TRUE(object->IsVisible());
    EXPECT_TRUE(object->IsPickable());
    EXPECT_TRUE(object->CastsShadow());
    EXPECT_FALSE(object->IsActive());
    EXPECT_FALSE(object->HasAnimations());
    EXPECT_EQ(object->GetFlameType(), -1);
    EXPECT_EQ(object->GetVisual(), nullptr);
    EXPECT_EQ(object->GetVisualKind(), CPGameObject::kEmptyRoot);
    EXPECT_EQ(object->GetLineColour(), 0xFF4E4E4Eu);
    EXPECT_FALSE(object->GetReceiver().IsSet());
    EXPECT_FALSE(object->GetCar().IsSet());
}

TEST_F(GameObjectBoxes, StartInitialised)
{
    const auto* object = new CPGameObject("crate");
    // The empty box is inside out, with its minimum above its maximum. Growing it by minimum and
    // maximum to take in a span from -1 to 1 therefore gives exactly -1 to 1, with no special case
    // for the first box.
    const D3DXVECTOR3 emptyMinimum(1000000.0f, 1000000.0f, 1000000.0f);

    EXPECT_EQ(object->GetPartsBox().minimum, emptyMinimum);
    EXPECT_EQ(object->GetPartsBox().maximum, -emptyMinimum);
    // The half extents are not worked out from the inverted corners, which would give -1000000 on
    // each axis.
    EXPECT_EQ(object->GetPartsBox().halfExtents, D3DXVECTOR3());
    EXPECT_EQ(object->GetBoundsBox().minimum, emptyMinimum);
    EXPECT_EQ(object->GetBoundsBox().centre, D3DXVECTOR3());
    EXPECT_EQ(object->GetOwnBox().GetCentre(), D3DXVECTOR3());
    EXPECT_EQ(object->GetOwnBox().GetHalfExtents(), D3DXVECTOR3());
    EXPECT_TRUE(object->GetPartBoxes().empty());
}

// Tree

TEST_F(GameObjectTree, AddChildLinksParentListAndName)
{
    auto* parent = new CPGameObject("car");
    auto* wheel = new CPGameObject("wheel");

    EXPECT_TRUE(parent->AddChild(wheel));

    // One AddChild call sets three links: the child's parent, the parent's ordered list and the
    // lookup by name.
    EXPECT_EQ(wheel->GetParent().Get(), parent);
    EXPECT_THAT(Names(parent->GetChildren()), ElementsAre("wheel"));
    EXPECT_EQ(parent->GetChild("wheel").Get(), wheel);
}

TEST_F(GameObjectTree, LaterChildOfTheSameNameWinsTheNameButBothStayListed)
{
    auto* parent = new CPGameObject("car");
    auto* first = NewChild(parent, "door");
    auto* second = NewChild(parent, "door");

    // Stops the test here if an entry is missing, since the next lines index the list.
    ASSERT_EQ(parent->GetChildren().size(), 2u);
    EXPECT_EQ(parent->GetChildren()[0].Get(), first);
    EXPECT_EQ(parent->GetChildren()[1].Get(), second);
    // The name leads to the child added last; the first door can still be reached through the
    // list.
    EXPECT_EQ(parent->GetChild("door").Get(), second);
}

TEST_F(GameObjectTree, FindChildSearchesDescendantsButNotTheObjectItself)
{
    auto* root = new CPGameObject("root");
    auto* body = NewChild(root, "body");
    auto* turret = NewChild(body, "turret");

    // GetChild looks at direct children, while FindChild goes on into their subtrees. Neither the
    // start object nor an unknown name is found.
    EXPECT_FALSE(root->GetChild("turret").IsSet());
    EXPECT_EQ(root->FindChild("turret").Get(), turret);
    EXPECT_EQ(root->FindChild("body").Get(), body);
    EXPECT_FALSE(root->FindChild("root").IsSet());
    EXPECT_FALSE(root->FindChild("missing").IsSet());
}

TEST_F(GameObjectTree, LookingUpAnUnknownNameLeavesLaterSearchesWorking)
{
    auto* root = new CPGameObject("root");
    auto* turret = NewChild(NewChild(root, "body"), "turret");

    // Asked twice on purpose: if a miss left an empty "turret" entry at the root, the second
    // lookup or the deeper search below could stop at it and never reach the body's child.
    EXPECT_FALSE(root->GetChild("turret").IsSet());
    EXPECT_FALSE(root->GetChild("turret").IsSet());

    EXPECT_EQ(root->FindChild("turret").Get(), turret);
}

TEST_F(GameObjectTree, DestroyedChildLeavesItsParentsListAndNameMap)
{
    auto* root = new CPGameObject("root");
    auto* keep = NewChild(root, "keep");
    auto* gone = NewChild(root, "gone");

    // The child unlinks itself on deletion, so the parent needs no call to drop it from either the
    // list or the names.
    delete gone;

    EXPECT_THAT(Names(root->GetChildren()), ElementsAre("keep"));
    EXPECT_FALSE(root->GetChild("gone").IsSet());
    EXPECT_FALSE(root->FindChild("gone").IsSet());
    EXPECT_EQ(root->GetChild("keep").Get(), keep);
}

TEST_F(GameObjectTree, DestroyedParentLeavesItsChildrenWithoutParent)
{
    auto* root = new CPGameObject("root");
    auto* child = NewChild(root, "child");

    delete root;

    EXPECT_FALSE(child->GetParent().IsSet());
    // With the parent gone the child is the root of its own tree, and a root without a receiver
    // above or at it is its own script owner.
    EXPECT_EQ(child->GetScriptOwner().Get(), child);
}

TEST_F(GameObjectTree, AddingAChildToAnotherParentMovesIt)
{
    auto* first = new CPGameObject("first");
    auto* second = new CPGameObject("second");
    auto* child = NewChild(first, "child");

    // No removal call is needed first: adding to a second parent takes the child out of the first
    // one's list and names, so it has one parent at a time.
    EXPECT_TRUE(second->AddChild(child));

    EXPECT_TRUE(first->GetChildren().empty());
    EXPECT_FALSE(first->GetChild("child").IsSet());
    EXPECT_EQ(child->GetParent().Get(), second);
    EXPECT_EQ(second->GetChild("child").Get(), child);
}

TEST_F(GameObjectTree, RefusesChildrenThatWouldMakeACycle)
{
    auto* root = new CPGameObject("root");
    auto* child = NewChild(root, "child");
    auto* grandchild = NewChild(child, "grandchild");

    // Refused in turn are the object itself, an ancestor two levels up, the direct parent and
    // null.
    EXPECT_FALSE(root->AddChild(root));
    EXPECT_FALSE(grandchild->AddChild(root));
    EXPECT_FALSE(grandchild->AddChild(child));
    EXPECT_FALSE(root->AddChild(nullptr));

    // A refusal must leave the tree as it was. Unlinking the child from its old parent before
    // checking for a cycle would fail here.
    EXPECT_FALSE(root->GetParent().IsSet());
    EXPECT_EQ(child->GetParent().Get(), root);
    EXPECT_TRUE(grandchild->GetChildren().empty());
}

TEST_F(GameObjectTree, CollectTreeListsObjectsInPreOrder)
{
    auto* root = new CPGameObject("root");
    auto* a = NewChild(root, "a");
    NewChild(a, "a1");
    NewChild(a, "a2");
    NewChild(root, "b");

    CPGameObject::ObjectList tree;
    root->CollectTree(tree);

    // The start object is included and comes first, and each subtree is finished before the next
    // sibling. A level-by-level walk would give root, a, b, a1, a2 instead.
    EXPECT_THAT(Names(tree), ElementsAre("root", "a", "a1", "a2", "b"));
}

TEST_F(GameObjectTree, ScriptOwnerIsTheNearestObjectWithAReceiverElseTheRoot)
{
    auto* root = new CPGameObject("root");
    auto* enemy = NewChild(root, "enemy");
    auto* arm = NewChild(enemy, "arm");
    auto* hand = NewChild(arm, "hand");

    // Nobody has a receiver yet, so the climb from hand through arm and enemy ends at the root.
    EXPECT_EQ(hand->GetScriptOwner().Get(), root);

    enemy->SetReceiver(&m_receiver);
    // The climb now stops at enemy. It starts at the object itself, which is why enemy is its own
    // script owner, while the root above is unaffected.
    EXPECT_EQ(hand->GetScriptOwner().Get(), enemy);
    EXPECT_EQ(enemy->GetScriptOwner().Get(), enemy);
    EXPECT_EQ(root->GetScriptOwner().Get(), root);
    EXPECT_EQ(enemy->GetReceiver().Get(), &m_receiver);
}

// Transforms

TEST_F(GameObjectTransforms, LocalMatrixIsRotationThenTranslation)
{
    auto* object = new CPGameObject("object");
    SetRotation(*object, RotationZ(90.0f));
    object->SetPosition(1.0f, 2.0f, 3.0f);

    EXPECT_EQ(object->UpdateTransforms(), CPGameObject::kEmptyRoot);

    // Vectors are rows here, so the translation sits in the last row. Translating before rotating
    // would turn the position as well and leave -2, 1, 3 in that row.
    const D3DXMATRIX expected(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1);
    ExpectMatrixNear(object->GetLocalMatrix(), expected);
    ExpectMatrixNear(object->GetWorldMatrix(), expected);
}

TEST_F(GameObjectTransforms, RotatedChildUnderTranslatedParent)
{
    auto* parent = new CPGameObject("parent");
    auto* child = NewChild(parent, "child");
    parent->SetPosition(10.0f, 0.0f, 0.0f);
    SetRotation(*child, RotationZ(90.0f));
    child->SetPosition(0.0f, 2.0f, 0.0f);

    parent->UpdateTransforms();

    // (1, 0, 0) turns to (0, 1, 0), moves by the child's (0, 2, 0), then by
    // the parent's (10, 0, 0).
    const D3DXMATRIX expected(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 10, 2, 0, 1);
    ExpectMatrixNear(child->GetWorldMatrix(), expected);
    ExpectVectorNear(Transformed(D3DXVECTOR3(1, 0, 0), child->GetWorldMatrix()),
                     D3DXVECTOR3(10, 3, 0));
    // Compared exactly because the child's parent matrix is expected to be the parent's world
    // matrix, not a result computed again.
    EXPECT_EQ(child->GetParentMatrix(), parent->GetWorldMatrix());
}

TEST_F(GameObjectTransforms, ParentRotationTurnsTheChildsOffset)
{
    auto* parent = new CPGameObject("parent");
    auto* child = NewChild(parent, "child");
    auto* grandchild = NewChild(child, "grandchild");
    parent->SetPosition(10.0f, 0.0f, 0.0f);
    SetRotation(*parent, RotationZ(90.0f));
    child->SetPosition(1.0f, 0.0f, 0.0f);
    grandchild->SetPosition(0.0f, 0.0f, 5.0f);

    parent->UpdateTransforms();

    // The parent's quarter turn takes the child's offset (1, 0, 0) to (0, 1, 0), and adding (10,
    // 0, 0) gives (10, 1, 0); without the turn it would be (11, 0, 0). The grandchild's offset
    // lies along the axis of rotation, so it just adds 5 to z.
    ExpectVectorNear(Transformed(D3DXVECTOR3(), child->GetWorldMatrix()), D3DXVECTOR3(10, 1, 0));
    ExpectVectorNear(Transformed(D3DXVECTOR3(), grandchild->GetWorldMatrix()),
                     D3DXVECTOR3(10, 1, 5));
}

TEST_F(GameObjectTransforms, UnmovedObjectDoesNothingEvenWhenAChildMoved)
{
    auto* parent = new CPGameObject("parent");
    auto* child = NewChild(parent, "child");
    parent->SetVisual(new FakeRenderNode(parent), CPGameObject::kSprite);
    // Uses up the dirty mark a new object starts with, so that the 0 further down can come only
    // from the parent not having moved.
    EXPECT_EQ(parent->UpdateTransforms(), CPGameObject::kSprite);

    child->SetPosition(4.0f, 0.0f, 0.0f);
    const D3DXMATRIX before = child->GetWorldMatrix();

    // Moving a child does not mark its parent. An update started at the clean parent returns 0 at
    // once and never reaches the child, whose world matrix stays out of date.
    EXPECT_EQ(parent->UpdateTransforms(), 0);
    EXPECT_EQ(child->GetWorldMatrix(), before);

    // Marking the parent is what lets a pass from above pick up the child's earlier move.
    parent->MarkTransformsDirty();
    EXPECT_EQ(parent->UpdateTransforms(), CPGameObject::kSprite);
    ExpectVectorNear(Transformed(D3DXVECTOR3(), child->GetWorldMatrix()), D3DXVECTOR3(4, 0, 0));
}

TEST_F(GameObjectTransforms, MovesClearAndUpdatesSetTheTransformChangedFlag)
{
    auto* object = new CPGameObject("object");
    object->UpdateTransforms();
    EXPECT_TRUE(object->HasTransformChanged());
    EXPECT_FALSE(object->AreTransformsDirty());

    object->SetPosition(1.0f, 0.0f, 0.0f);
    EXPECT_FALSE(object->HasTransformChanged());
    EXPECT_TRUE(object->AreTransformsDirty());
    // Sets the changed flag and clears the dirty one again; otherwise the checks after SetRotation
    // would pass on what SetPosition left behind.
    object->UpdateTransforms();

    SetRotation(*object, RotationZ(30.0f));
    EXPECT_FALSE(object->HasTransformChanged());
    EXPECT_TRUE(object->AreTransformsDirty());
}

TEST_F(GameObjectTransforms, StaticMeshReceivesTheWorldMatrix)
{
    auto* object = new CPGameObject("object");
    auto* mesh = new FakeRenderObject(object);
    object->SetVisual(mesh, CPGameObject::kStaticMesh);
    object->SetPosition(3.0f, 4.0f, 5.0f);

    EXPECT_EQ(object->UpdateTransforms(), CPGameObject::kStaticMesh);

    // One pass copies the matrix once; SetPosition before it copies nothing.
    EXPECT_EQ(mesh->worldMatrixCopies, 1);
    EXPECT_EQ(mesh->worldMatrix, object->GetWorldMatrix());
}

TEST_F(GameObjectTransforms, AttachedObjectsFromTheSecondOnFollowMoves)
{
    auto* kept = new CPGameObject("kept");
    auto* follower = new CPGameObject("follower");
    auto* leader = new CPGameObject("leader");
    auto* body = new FakePhysicData(leader);
    leader->SetPhysicData(body);
    // Whatever is attached first does not follow the leader; objects attached after it do. The
    // order of adding decides this: other tests pass 0 as the second argument for both objects and
    // get the same split.
    leader->AddAttachedObject(kept, 1);
    leader->AddAttachedObject(follower, 2);

    leader->SetPosition(1.0f, 2.0f, 3.0f);
    // This is a half turn about z, made of exact values, so the follower and the body can be
    // compared without a tolerance.
    leader->SetRotation(0.0f, 0.0f, 1.0f, 0.0f);
    leader->UpdateTransforms();

    EXPECT_EQ(follower->GetPosition(), D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(follower->GetRotation(), D3DXQUATERNION(0, 0, 1, 0));
    // The follower was updated in the same pass, so it is clean already, while kept still has the
    // dirty mark it was created with.
    EXPECT_FALSE(follower->AreTransformsDirty());
    EXPECT_EQ(kept->GetPosition(), D3DXVECTOR3());
    EXPECT_TRUE(kept->AreTransformsDirty());
    // A single entry in each list shows that the setters and the update together pass the body
    // each value once, not twice.
    EXPECT_THAT(body->positions, ElementsAre(D3DXVECTOR3(1, 2, 3)));
    EXPECT_THAT(body->rotations, ElementsAre(D3DXQUATERNION(0, 0, 1, 0)));
    delete leader;
}

TEST_F(GameObjectTransforms, TransformRenderObjectsBakesStaticMeshesOfTheTree)
{
    auto* root = new CPGameObject("root");
    auto* rootMesh = new FakeRenderObject(root);
    root->SetVisual(rootMesh, CPGameObject::kStaticMesh);
    auto* spriteChild = NewChild(root, "sprite");
    spriteChild->SetVisual(new FakeRenderNode(spriteChild), CPGameObject::kSprite);
    // The mesh hangs below a sprite, so the walk has to continue through an object that has no
    // static mesh itself.
    auto* meshGrandchild = NewChild(spriteChild, "mesh");
    auto* grandchildMesh = new FakeRenderObject(meshGrandchild);
    meshGrandchild->SetVisual(grandchildMesh, CPGameObject::kStaticMesh);
    auto* follower = new CPGameObject("follower");
    auto* followerMesh = new FakeRenderObject(follower);
    follower->SetVisual(followerMesh, CPGameObject::kStaticMesh);
    // Null takes the first place, which is passed over, so that the follower lands in the second.
    root->AddAttachedObject(nullptr, 0);
    root->AddAttachedObject(follower, 0);
    D3DXMATRIX transform;
    D3DXMatrixTranslation(&transform, 0.0f, 0.0f, 7.0f);

    root->TransformRenderObjects(transform);

    // ElementsAre with one value also fails if a mesh is transformed twice, which would bake the
    // offset of 7 in as 14.
    EXPECT_THAT(rootMesh->transforms, ElementsAre(transform));
    EXPECT_THAT(grandchildMesh->transforms, ElementsAre(transform));
    EXPECT_THAT(followerMesh->transforms, ElementsAre(transform));
    delete root;
}

// Boxes

TEST_F(GameObjectBoxes, PartsBoxCoversThePlacedPartsOfTheSubtree)
{
    auto* root = NewPickable("root", {D3DXVECTOR3(0, 0, 3)});
    NewPickable("child", {D3DXVECTOR3(0, 0, 0)}, root)->SetPosition(-4.0f, 0.0f, 0.0f);
    root->SetPosition(5.0f, 0.0f, 0.0f);

    root->UpdateTransforms();

    // The root's part spans x 4 to 6 and z 2 to 4. The child stands at x = 5 - 4 = 1, so its part
    // spans x 0 to 2 and z -1 to 1. Together they reach from (0, -1, -1) to (6, 1, 4).
    ExpectVectorNear(root->GetPartsBox().minimum, D3DXVECTOR3(0, -1, -1));
    ExpectVectorNear(root->GetPartsBox().maximum, D3DXVECTOR3(6, 1, 4));
    ExpectVectorNear(root->GetPartsBox().centre, D3DXVECTOR3(3, 0, 1.5f));
    ExpectVectorNear(root->GetPartsBox().halfExtents, D3DXVECTOR3(3, 1, 2.5f));
    // The part box itself has been placed in the world: 5 - 1 = 4 on x and 3 - 1 = 2 on z.
    ExpectVectorNear(root->GetPartBoxes()[0].GetMin(), D3DXVECTOR3(4, -1, 2));
}

TEST_F(GameObjectBoxes, BoundsBoxCoversTheOwnBoxesOfTheSubtree)
{
    auto* root = new CPGameObject("root");
    root->SetBoundingBox(CPOrientedBox(D3DXVECTOR3(), D3DXVECTOR3(1, 2, 3)));
    auto* child = NewChild(root, "child");
    child->SetBoundingBox(CPOrientedBox(D3DXVECTOR3(), D3DXVECTOR3(1, 1, 1)));
    child->SetPosition(0.0f, 10.0f, 0.0f);

    root->UpdateTransforms();

    ExpectVectorNear(root->GetBoundsBox().minimum, D3DXVECTOR3(-1, -2, -3));
    // The child's box spans y 9 to 11 and the root's -2 to 2, so the union runs from -2 to 11 with
    // its centre at 4.5.
    ExpectVectorNear(root->GetBoundsBox().maximum, D3DXVECTOR3(1, 11, 3));
    ExpectVectorNear(root->GetBoundsBox().centre, D3DXVECTOR3(0, 4.5f, 0));
    // A child's bounds take in its own subtree and nothing of the parent.
    ExpectVectorNear(child->GetBoundsBox().minimum, D3DXVECTOR3(-1, 9, -1));
}

TEST_F(GameObjectBoxes, SetBoundingBoxSetsTheBoundsBoxAtOnce)
{
    auto* object = new CPGameObject("object");
    const CPOrientedBox box(D3DXVECTOR3(1, 1, 1), D3DXVECTOR3(2, 3, 4));

    object->SetBoundingBox(box);

    // There is no UpdateTransforms before these checks; the bounds follow directly from centre and
    // half size, such as 1 - 2 = -1 and 1 + 2 = 3 on x.
    EXPECT_EQ(object->GetOwnBox().GetHalfExtents(), D3DXVECTOR3(2, 3, 4));
    EXPECT_EQ(object->GetBoundsBox().minimum, D3DXVECTOR3(-1, -2, -3));
    EXPECT_EQ(object->GetBoundsBox().maximum, D3DXVECTOR3(3, 4, 5));
    EXPECT_EQ(object->GetBoundsBox().centre, D3DXVECTOR3(1, 1, 1));
}

// Picking

TEST_F(GameObjectPicking, HitReportsObjectScriptOwnerDistanceAndFace)
{
    auto* root = new CPGameObject("root");
    root->SetReceiver(&m_receiver);
    auto* crate = NewPickable("crate", {D3DXVECTOR3()}, root);
    root->UpdateTransforms();
    CPRayQuery query = RayAlongX();

    EXPECT_TRUE(root->PickRay(query));

    EXPECT_EQ(query.hitObject.Get(), crate);
    // The crate has no receiver, so the script owner is found by climbing from the object that was
    // hit.
    EXPECT_EQ(query.hitScriptOwner.Get(), root);
    // The ray starts at x = -10 and meets the face at x = -1, a distance of 9.
    EXPECT_FLOAT_EQ(query.length, 9.0f);
    EXPECT_LT(query.hitPlane.a, 0.0f); // the -x face
    EXPECT_FLOAT_EQ(query.hitPlane.b, 0.0f);
    EXPECT_FLOAT_EQ(query.hitPlane.c, 0.0f);
}

TEST_F(GameObjectPicking, NearerOfTwoPartBoxesIsReported)
{
    // The farther box is added first, so taking the first hit would report 14 instead of 11.
    auto* object = NewPickable("object", {D3DXVECTOR3(5, 0, 0), D3DXVECTOR3(2, 0, 0)});
    object->UpdateTransforms();
    CPRayQuery query = RayAlongX();

    EXPECT_TRUE(object->PickRay(query));

    EXPECT_EQ(query.hitObject.Get(), object);
    EXPECT_FLOAT_EQ(query.length, 11.0f);
}

TEST_F(GameObjectPicking, NearestChildWinsWhateverTheOrder)
{
    struct Case
    {
        float first;
        float second;
        const char* expected;
    };
    // The nearer child comes first in one case and second in the other. This catches both a search
    // that stops at the first hit and one that lets a later, farther hit replace it.
    for (const Case& c : {Case{2.0f, 6.0f, "first"}, Case{6.0f, 2.0f, "second"}})
    {
        auto* root = new CPGameObject("root");
        NewPickable("first", {D3DXVECTOR3(c.first, 0, 0)}, root);
        NewPickable("second", {D3DXVECTOR3(c.second, 0, 0)}, root);
        root->UpdateTransforms();
        CPRayQuery query = RayAlongX();

        EXPECT_TRUE(root->PickRay(query));

        EXPECT_EQ(query.hitObject->GetName(), c.expected);
        EXPECT_FLOAT_EQ(query.length, 11.0f);
    }
}

TEST_F(GameObjectPicking, MissesLeaveTheQueryUnchanged)
{
    struct Case
    {
        const char* what;
        D3DXVECTOR3 origin;
        float length;
    };
    // The first ray runs at y = 5, past a box that spans y -1 to 1. The second is aimed at the box
    // but ends after 8.5 units, short of the face at distance 9.
    for (const Case& c : {Case{"passes beside", D3DXVECTOR3(-10, 5, 0), 100.0f},
                          Case{"ends short", D3DXVECTOR3(-10, 0, 0), 8.5f}})
    {
        auto* object = NewPickable("object", {D3DXVECTOR3()});
        object->UpdateTransforms();
        CPRayQuery query = RayAlongX();
        query.origin = c.origin;
        query.length = c.length;

        EXPECT_FALSE(object->PickRay(query)) << c.what;

        EXPECT_FALSE(query.hitObject.IsSet()) << c.what;
        EXPECT_EQ(query.length, c.length) << c.what;
    }
}

TEST_F(GameObjectPicking, UnpickableOrExcludedObjectHidesItsSubtree)
{
    for (const bool exclude : {false, true})
    {
        // The child is nearer than the root's own part and is pickable itself, so a pick that
        // skipped the root's boxes alone would still report the child.
        auto* root = NewPickable("root", {D3DXVECTOR3(5, 0, 0)});
        NewPickable("child", {D3DXVECTOR3()}, root);
        root->UpdateTransforms();
        CPRayQuery query = RayAlongX();
        // One condition is set per pass, so each has to hide the subtree without the other.
        if (exclude)
            query.excluded = root;
        else
            root->SetPickable(false);

        EXPECT_FALSE(root->PickRay(query));

        EXPECT_FALSE(query.hitObject.IsSet());
        EXPECT_EQ(query.length, 100.0f);
    }
}

TEST_F(GameObjectPicking, ExcludedChildLetsTheRayReachObjectsBehindIt)
{
    auto* root = new CPGameObject("root");
    auto* shooter = NewPickable("shooter", {D3DXVECTOR3()}, root);
    auto* target = NewPickable("target", {D3DXVECTOR3(5, 0, 0)}, root);
    root->UpdateTransforms();
    CPRayQuery query = RayAlongX();
    query.excluded = shooter;

    EXPECT_TRUE(root->PickRay(query));

    EXPECT_EQ(query.hitObject.Get(), target);
    // The shooter's box would have been hit at 9. The ray goes on to the target's face at x = 4,
    // which is 14 units from the start.
    EXPECT_FLOAT_EQ(query.length, 14.0f);
}

// Flags

TEST_F(GameObjectFlags, SetStaticReachesAttachedObjectsButNotChildren)
{
    auto* kept = new CPGameObject("kept");
    auto* follower = new CPGameObject("follower");
    auto* leader = new CPGameObject("leader");
    auto* child = NewChild(leader, "child");
    leader->AddAttachedObject(kept, 0);
    leader->AddAttachedObject(follower, 0);

    // Objects start static, so false is the value whose spread can be seen. The first attached
    // object and the children keep theirs.
    leader->SetStatic(false);

    EXPECT_FALSE(leader->IsStatic());
    EXPECT_FALSE(follower->IsStatic());
    EXPECT_TRUE(kept->IsStatic());
    EXPECT_TRUE(child->IsStatic());
    delete leader;
}

TEST_F(GameObjectFlags, ReceiverMakesTheSubtreeDynamicAndNullChangesNothing)
{
    auto* root = new CPGameObject("root");
    auto* child = NewChild(root, "child");
    auto* grandchild = NewChild(child, "grandchild");

    // A null receiver must not make anything dynamic, so the call comes while the subtree is still
    // static.
    child->SetReceiver(nullptr);
    EXPECT_TRUE(child->IsStatic());
    EXPECT_TRUE(grandchild->IsStatic());
    EXPECT_FALSE(child->GetReceiver().IsSet());

    child->SetReceiver(&m_receiver);
    // The change runs downwards from the object that got the receiver: its parent stays static.
    // Unlike SetStatic, it does reach descendants.
    EXPECT_TRUE(root->IsStatic());
    EXPECT_FALSE(child->IsStatic());
    EXPECT_FALSE(grandchild->IsStatic());
}

TEST_F(GameObjectFlags, ShadowFlagReachesDescendantsAndAttachedObjects)
{
    auto* kept = new CPGameObject("kept");
    auto* follower = new CPGameObject("follower");
    auto* leader = new CPGameObject("leader");
    auto* grandchild = NewChild(NewChild(leader, "child"), "grandchild");
    leader->AddAttachedObject(kept, 0);
    leader->AddAttachedObject(follower, 0);

    // The flag it changes is the one CastsShadow reads. It reaches every level below the leader
    // and, as with the other attached-object passes, leaves out the one attached first.
    leader->SetFlagRecursive(false);

    EXPECT_FALSE(leader->CastsShadow());
    EXPECT_FALSE(grandchild->CastsShadow());
    EXPECT_FALSE(follower->CastsShadow());
    EXPECT_TRUE(kept->CastsShadow());
    delete leader;
}

// Components

TEST_F(GameObjectTree, VisualIsReachedOnlyThroughItsKind)
{
    auto* object = new CPGameObject("object");
    auto* mesh = new FakeRenderObject(object);

    object->SetVisual(mesh, CPGameObject::kStaticMesh);
    EXPECT_EQ(object->GetRenderObject(), mesh);
    EXPECT_EQ(object->GetRenderNode(), mesh);
    EXPECT_EQ(object->GetAnimatedObject(), nullptr);

    // The kind alone is not enough: this mesh is no animated object, so declaring it one makes
    // both typed getters return null.
    object->SetVisual(mesh, CPGameObject::kAnimatedMesh);
    EXPECT_EQ(object->GetRenderObject(), nullptr);
    EXPECT_EQ(object->GetAnimatedObject(), nullptr);

    object->SetVisual(nullptr, CPGameObject::kStaticMesh);
    // A null visual overrides the kind passed with it, so a static mesh kind never stands without
    // a mesh.
    EXPECT_EQ(object->GetVisualKind(), CPGameObject::kEmptyRoot);
    EXPECT_EQ(object->GetRenderNode(), nullptr);
}
