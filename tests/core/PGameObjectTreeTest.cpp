/*
 * Builds small graphs and very long chains of game objects through their public calls, then checks
 * which links are accepted, which child a name finds, and whether tree-wide operations reach the
 * far end. Three test suites share one fixture through aliases, and it deletes the objects the
 * tests leave behind. The deep tests build their chain on the normal stack, hand the walks to a
 * thread with a small stack, and read the results after that thread is joined. Walks that recursed
 * per level would overflow there, so reaching the checks is part of the test.
 */
#include "core/PGameObject.h"
#include "core/PObjectHandles.h"

#include "core/PRayQuery.h"
#include "tests/core/GameObjectFakes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <pthread.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace
{
using testing::ElementsAre;

using GameObjectLinks = GameObjectTest;
using GameObjectNames = GameObjectTest;
using DeepGameObjectTree = GameObjectTest;

// Deep enough that a walk taking any stack per level overflows kSmallStack.
constexpr int kDepth = 50000;
// 262144 bytes over 50000 levels leaves about 5 bytes a level, less than a single return address
// on a 64-bit machine. Lowering kDepth or raising this size weakens the deep tests, so change them
// together.
constexpr std::size_t kSmallStack = 256 * 1024;

// Runs `work` on a thread with kSmallStack bytes of stack and waits for it.
void RunOnSmallStack(const std::function<void()>& work)
{
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, kSmallStack), 0);
    // The lambda captures nothing, so that it converts to the plain function pointer
    // pthread_create takes. The work travels as the void pointer argument instead; the const
    // removed for that trip is put back by the cast inside.
    auto run = [](void* argument) -> void*
    {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    pthread_t thread;
    // The result is kept rather than asserted at once, because a failing assertion returns from
    // the function and would skip destroying the attributes.
    const int created =
        pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work));
    pthread_attr_destroy(&attributes);
    ASSERT_EQ(created, 0);
    // The thread uses `work` and the caller's locals through references, so returning before it
    // ends would leave it with dangling ones. After the join the caller can read what the work
    // wrote without further locking.
    pthread_join(thread, nullptr);
}

std::string LevelName(int level)
{
    return "level" + std::to_string(level);
}

// Objects "level0" (the root) to "level<depth>", each the only child of the one
// before and moved one unit along x from it. Built from the deepest up.
std::vector<CPGameObject*> NewChain(int depth)
{
    // Both ends count: a depth of 3 gives four objects, level0 to level3, and chain[n] is the
    // object at level n.
    std::vector<CPGameObject*> chain(depth + 1);
    for (int level = depth; level >= 0; --level)
    {
        chain[level] = new CPGameObject(LevelName(level));
        // Positions are relative to the parent, so with the root at 0 the object at level n ends
        // up at world x = n. The deep tests rely on this: the last object of a chain of kDepth
        // lies at x = 50000.
        chain[level]->SetPosition(level == 0 ? 0.0f : 1.0f, 0.0f, 0.0f);
        if (level < depth)
            chain[level]->AddChild(chain[level + 1]);
    }
    return chain;
}

// Objects "follower0" to "follower<length>", each one following the one before
// (the second attached record of its leader; the first is left alone). Made
// from the last on, so the fixture, deleting the newest first, ends each
// leader before the object that follows it.
std::vector<CPGameObject*> NewFollowerChain(int length)
{
    std::vector<CPGameObject*> chain(length + 1);
    for (int i = length; i >= 0; --i)
    {
        chain[i] = new CPGameObject("follower" + std::to_string(i));
        // The empty record takes up the first place, so the record added next is one that follows
        // its leader.
        chain[i]->AddAttachedObject(nullptr, 0);
        if (i < length)
            chain[i]->AddAttachedObject(chain[i + 1], 1);
    }
    return chain;
}

// A unit part box at the object's origin.
void AddUnitPart(CPGameObject& object)
{
    // The second vector holds half sizes: the box runs from -1 to 1 on each axis. On an object at
    // x = 50000 it therefore reaches x = 50001, the figure behind the kDepth + 1 checks.
    object.AddPartBox(CPOrientedBox(D3DXVECTOR3(), D3DXVECTOR3(1.0f, 1.0f, 1.0f)));
}

CPGameObject* NewChild(CPGameObject* parent, const std::string& name)
{
    auto* child = new CPGameObject(name);
    parent->AddChild(child);
    return child;
}

std::vector<std::string> Names(const CPGameObject::ObjectList& objects)
{
    std::vector<std::string> names;
    for (const auto& object : objects)
        names.push_back(object->GetName());
    return names;
}

// Three unlinked objects a, b and c, each with a first attached record of its
// own, so the next record attached to it follows it. Made from c to a, after
// the kept objects: the fixture deletes the newest first, so every leader used
// here ends before the objects it holds.
struct Trio
{
    Trio()
    {
        a->AddAttachedObject(kept[0], 0);
        b->AddAttachedObject(kept[1], 0);
        c->AddAttachedObject(kept[2], 0);
    }

    // Every link the objects hold: attached objects and children.
    std::size_t LinkCount() const
    {
        // The three first records made by the constructor count too, so a fresh trio gives 3. Only
        // the difference between two counts is of use to a test.
        std::size_t count = 0;
        for (const CPGameObject* object : {a, b, c})
            count += object->GetAttachedObjects().size() + object->GetChildren().size();
        return count;
    }

    // Members are initialised in the order they are declared, before the constructor body runs.
    // That order is what fixes the order of creation, so moving one of these lines also changes
    // which object is deleted first.
    CPGameObject* kept[3] = {new CPGameObject("kept"), new CPGameObject("kept"),
                             new CPGameObject("kept")};
    CPGameObject* c = new CPGameObject("c");
    CPGameObject* b = new CPGameObject("b");
    CPGameObject* a = new CPGameObject("a");
};
} // namespace

// Links

TEST_F(GameObjectLinks, AnAttachedObjectDeletedBeforeItsHolderLeavesAnEmptyRecord)
{
    auto* holder = new CPGameObject("holder");
    // AddLod accepts the holder as its own first record, which AddAttachedObject refuses in the
    // loop test below. It takes index 0, so the objects added next are records 1 and 2.
    ASSERT_TRUE(holder->AddLod(holder, 0));
    auto* deleted = new CPGameObject("deleted");
    ASSERT_TRUE(holder->AddLod(deleted, 10));
    delete deleted;
    EXPECT_FALSE(holder->GetAttachedObjects()[1].object.IsSet());

    // Two objects are built in turn at the same address. A record that kept only the address would
    // now find the newcomer, so this shows that a record is tied to the object it was given. The
    // storage is not from the heap, so both objects are ended by explicit destructor calls, the
    // second before the storage goes out of scope.
    alignas(CPGameObject) std::byte storage[sizeof(CPGameObject)];
    auto* ended = new (storage) CPGameObject("ended");
    ASSERT_TRUE(holder->AddLod(ended, 20));
    ended->~CPGameObject();
    auto* newcomer = new (storage) CPGameObject("newcomer");
    EXPECT_EQ(holder->GetAttachedObjects()[2].object.Get(), nullptr);
    newcomer->~CPGameObject();
    delete holder;
}

TEST_F(GameObjectLinks, LinksAreRefusedExactlyWhenTheyWouldMakeALoop)
{
    struct Case
    {
        const char* name;
        // Runs before the links are counted, so what it sets up is not taken for the effect of the
        // link under test.
        std::function<void(Trio&)> arrange;
        // Makes the one link under test and returns whether it was accepted.
        std::function<bool(Trio&)> link;
        bool accepted;
        bool cFollowsA; // c moves with a afterwards
    };
    const Case cases[] = {
        {"first record of itself", [](Trio&) {},
         [](Trio&)
         {
             // The trio's objects already have a first record, so this case needs a fresh object.
             // LinkCount does not see it, so the lambda itself reports a refusal that still left a
             // record behind as a success, which fails the case.
             auto* lone = new CPGameObject("lone");
             const bool linked = lone->AddAttachedObject(lone, 0);
             return linked || !lone->GetAttachedObjects().empty();
         },
         false, false},
        {"follower of itself", [](Trio&) {}, [](Trio& t) { return t.a->AddAttachedObject(t.a, 1); },
         false, false},
        {"leader follows its follower", [](Trio& t) { t.a->AddAttachedObject(t.b, 1); },
         [](Trio& t) { return t.b->AddAttachedObject(t.a, 1); }, false, false},
        {"leader follows the end of a follower chain",
         [](Trio& t)
         {
             // The refused link must not disturb the ones already there: c still follows a through
             // b, hence the true in the last column.
             t.a->AddAttachedObject(t.b, 1);
             t.b->AddAttachedObject(t.c, 1);
         },
         [](Trio& t) { return t.c->AddAttachedObject(t.a, 1); }, false, true},
        {"parent follows its child", [](Trio& t) { t.a->AddChild(t.b); },
         [](Trio& t) { return t.b->AddAttachedObject(t.a, 1); }, false, false},
        {"grandparent follows a follower of its grandchild",
         [](Trio& t)
         {
             // Moving a shifts its child b in the world but leaves b's own relative position
             // alone, so b's follower c is not moved and stays at zero.
             t.a->AddChild(t.b);
             t.b->AddAttachedObject(t.c, 1);
         },
         [](Trio& t) { return t.c->AddAttachedObject(t.a, 1); }, false, false},
        {"leader becomes a child of its follower", [](Trio& t) { t.a->AddAttachedObject(t.b, 1); },
         [](Trio& t) { return t.b->AddChild(t.a); }, false, false},
        {"leader becomes a child of its follower's child",
         [](Trio& t)
         {
             t.a->AddAttachedObject(t.b, 1);
             t.b->AddChild(t.c);
         },
         [](Trio& t) { return t.c->AddChild(t.a); }, false, false},
        {"follower reached twice",
         [](Trio& t)
         {
             // c can be reached from a by two routes, but no route leads back to a, so this is not
             // a loop and the second link is accepted.
             t.a->AddAttachedObject(t.b, 1);
             t.b->AddAttachedObject(t.c, 1);
         },
         [](Trio& t) { return t.a->AddAttachedObject(t.c, 2); }, true, true},
        {"follower that is a child elsewhere", [](Trio& t) { t.b->AddChild(t.c); },
         [](Trio& t) { return t.a->AddAttachedObject(t.c, 1); }, true, true},
        {"empty record", [](Trio&) {}, [](Trio& t) { return t.a->AddAttachedObject(nullptr, 1); },
         true, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Trio trio;
        test.arrange(trio);
        const std::size_t links = trio.LinkCount();

        EXPECT_EQ(test.link(trio), test.accepted);

        // A refusal must leave nothing half linked. In "leader follows its follower" the count is
        // 4 before and after, while in "follower reached twice" it goes from 5 to 6.
        EXPECT_EQ(trio.LinkCount(), links + (test.accepted ? 1 : 0));
        // These calls go through the links from a, so they also show that the graph can still be
        // walked to its end after the attempt.
        trio.a->SetPosition(1.0f, 2.0f, 3.0f);
        trio.a->SetRotation(0.0f, 0.0f, 1.0f, 0.0f);
        trio.a->SetStatic(false);
        trio.a->SetFlagRecursive(false);
        trio.a->MarkTransformsDirty();
        trio.a->UpdateTransforms();
        EXPECT_FALSE(trio.a->AreTransformsDirty());
        // A c that does not follow a still has the zero position it was created with.
        EXPECT_EQ(trio.c->GetPosition(), test.cFollowsA ? D3DXVECTOR3(1, 2, 3) : D3DXVECTOR3());
    }
}

// Names

TEST_F(GameObjectNames, NameMapFollowsRemovalsAndRenames)
{
    struct Case
    {
        const char* name;
        // Changes the parent's children: two named "twin", then "other".
        std::function<void(const std::vector<CPGameObject*>& children)> change;
        std::vector<std::pair<std::string, int>> expected; // name, child index or -1
    };
    // When several children share a name, the last in child order is found, not the one named most
    // recently. With twins at 0 and 1, "twin" finds 1, and 0 once 1 is gone. Renaming child 0 to
    // "other" leaves "other" at child 2, whereas renaming child 2 to "twin" makes "twin" find 2.
    const Case cases[] = {
        {"later twin destroyed", [](const auto& children) { delete children[1]; }, {{"twin", 0}}},
        {"earlier twin destroyed", [](const auto& children) { delete children[0]; }, {{"twin", 1}}},
        {"later twin moved away",
         [](const auto& children) { (new CPGameObject("elsewhere"))->AddChild(children[1]); },
         {{"twin", 0}}},
        {"only child of a name destroyed",
         [](const auto& children) { delete children[2]; },
         {{"other", -1}, {"twin", 1}}},
        {"renamed by a copy",
         [](const auto& children) { children[2]->CopyFrom(new CPGameObject("renamed")); },
         {{"other", -1}, {"renamed", 2}, {"twin", 1}}},
        {"later twin renamed by a copy",
         [](const auto& children) { children[1]->CopyFrom(new CPGameObject("renamed")); },
         {{"twin", 0}, {"renamed", 1}}},
        {"renamed to the name of a later child",
         [](const auto& children) { children[0]->CopyFrom(new CPGameObject("other")); },
         {{"twin", 1}, {"other", 2}}},
        {"renamed to the name of an earlier child",
         [](const auto& children) { children[2]->CopyFrom(new CPGameObject("twin")); },
         {{"twin", 2}, {"other", -1}}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        auto* parent = new CPGameObject("parent");
        std::vector<CPGameObject*> children = {NewChild(parent, "twin"), NewChild(parent, "twin"),
                                               NewChild(parent, "other")};

        test.change(children);

        for (const auto& [name, index] : test.expected)
        {
            // In cases that destroy a child its pointer in `children` is stale, so no such case
            // lists that child's index as expected.
            CPGameObject* expected = index < 0 ? nullptr : children[index];
            // GetChild and FindChild are both asked, as each has to see the change.
            EXPECT_EQ(parent->GetChild(name).Get(), expected) << name;
            EXPECT_EQ(parent->FindChild(name).Get(), expected) << name;
        }
    }
}

// CopyFrom takes over the source's name while the object keeps its place under its parent. A
// search starting two levels up must notice this, and the child must still hold that one object
// rather than an extra one.
TEST_F(GameObjectNames, RenamedGrandchildIsFoundFromTheRootByItsNewName)
{
    auto* root = new CPGameObject("root");
    auto* child = NewChild(root, "child");
    auto* grandchild = NewChild(child, "grandchild");

    grandchild->CopyFrom(new CPGameObject("renamed"));

    EXPECT_EQ(root->FindChild("renamed").Get(), grandchild);
    EXPECT_FALSE(root->FindChild("grandchild").IsSet());
    EXPECT_THAT(Names(child->GetChildren()), ElementsAre("renamed"));
}

// Deep trees

TEST_F(DeepGameObjectTree, MovesAndUpdatesReachTheDeepestLevel)
{
    const std::vector<CPGameObject*> chain = NewChain(kDepth);
    AddUnitPart(*chain.back());
    auto* mesh = new FakeRenderObject(chain.back());
    chain.back()->SetVisual(mesh, CPGameObject::kStaticMesh);

    // Only the root is moved, so the deepest object can get its new y only from a walk down all
    // the levels.
    RunOnSmallStack(
        [&]
        {
            chain[0]->SetPosition(0.0f, 2.0f, 0.0f);
            chain[0]->UpdateTransforms();
        });

    // The 50000 steps of one unit add up to x = 50000, and y = 2 comes from the root alone. Whole
    // numbers of this size are exact in a float, so plain equality works.
    const D3DXMATRIX& world = chain.back()->GetWorldMatrix();
    EXPECT_EQ(world._41, static_cast<float>(kDepth));
    EXPECT_EQ(world._42, 2.0f);
    EXPECT_EQ(mesh->worldMatrix, world);
    // The root's box takes in the parts of its descendants in world space. The only part lies at
    // (50000, 2, 0) and reaches one unit further, to x = 50001 and y = 3.
    EXPECT_FLOAT_EQ(chain[0]->GetPartsBox().maximum.x, kDepth + 1.0f);
    EXPECT_FLOAT_EQ(chain[0]->GetPartsBox().maximum.y, 3.0f);
    EXPECT_FALSE(chain.back()->AreTransformsDirty());
}

TEST_F(DeepGameObjectTree, SearchesCollectionAndPickingReachTheDeepestLevel)
{
    const std::vector<CPGameObject*> chain = NewChain(kDepth);
    AddUnitPart(*chain.back());
    chain[0]->UpdateTransforms();
    CPGameObject::ObjectList tree;
    CPRefPtrT<CPGameObject> found;
    CPRayQuery query;
    // The ray starts 10 units past the deepest object and points back along the chain. It meets
    // the near face of the box at x = 50001 after 9 units, well within its length of 100.
    query.origin = D3DXVECTOR3(kDepth + 10.0f, 0.0f, 0.0f);
    query.direction = D3DXVECTOR3(-1.0f, 0.0f, 0.0f);
    query.length = 100.0f;
    bool picked = false;

    RunOnSmallStack(
        [&]
        {
            found = chain[0]->FindChild(LevelName(kDepth));
            chain[0]->CollectTree(tree);
            picked = chain[0]->PickRay(query);
        });

    EXPECT_EQ(found.Get(), chain.back());
    ASSERT_EQ(tree.size(), chain.size());
    // The tree is collected from the parent down and includes the object it starts from, so its
    // order matches the chain's.
    EXPECT_EQ(tree[1].Get(), chain[1]);
    EXPECT_EQ(tree.back().Get(), chain.back());
    EXPECT_TRUE(picked);
    EXPECT_EQ(query.hitObject.Get(), chain.back());
    // The object hit and its script owner differ here: the part belongs to the deepest object, the
    // owner is the root. The hit also shortens the query's length from 100 to the distance of 9.
    EXPECT_EQ(query.hitScriptOwner.Get(), chain[0]);
    EXPECT_FLOAT_EQ(query.length, 9.0f);
}

TEST_F(DeepGameObjectTree, ActivationReachesTheDeepestLevelAndDestructionEndsIt)
{
    const std::vector<CPGameObject*> chain = NewChain(kDepth);
    // Only the deepest object gets a receiver, so exactly one message is expected although the
    // whole chain is activated.
    chain.back()->SetReceiver(&m_receiver);

    RunOnSmallStack([&] { chain[0]->Activate(300); });
    EXPECT_TRUE(chain.back()->IsActive());
    EXPECT_THAT(Drain(m_receiver), ElementsAre("add_object:" + ObjectHandleText(chain.back())));

    RunOnSmallStack([&] { delete chain[0]; });
    // Deleting the root does not delete its descendants. They are deactivated and chain[1] loses
    // its parent, which is why the chain's other pointers can still be used here.
    EXPECT_FALSE(chain.back()->IsActive());
    EXPECT_FALSE(chain[1]->GetParent().IsSet());
    EXPECT_THAT(Drain(m_receiver), ElementsAre("delete_object:" + ObjectHandleText(chain.back())));
}

TEST_F(DeepGameObjectTree, CopyRebuildsEveryLevel)
{
    const std::vector<CPGameObject*> chain = NewChain(kDepth);
    AddUnitPart(*chain.back());
    auto* copy = new CPGameObject("copy");
    CPGameObject::ObjectList tree;

    RunOnSmallStack(
        [&]
        {
            // The source has not been updated beforehand and the copy is not updated afterwards,
            // yet the world matrix and parts box read below must already be right.
            copy->CopyFrom(chain[0]);
            copy->CollectTree(tree);
        });

    ASSERT_EQ(tree.size(), chain.size());
    CPGameObject* deepest = tree.back().Get();
    // The copy must have descendants of its own instead of sharing the source's. In a single chain
    // the last object collected has the one before it as parent, which the check on GetParent
    // uses.
    EXPECT_NE(deepest, chain.back());
    EXPECT_EQ(deepest->GetName(), LevelName(kDepth));
    EXPECT_EQ(deepest->GetParent().Get(), tree[tree.size() - 2].Get());
    EXPECT_EQ(deepest->GetWorldMatrix()._41, static_cast<float>(kDepth));
    EXPECT_EQ(copy->GetPartsBox().maximum.x, kDepth + 1.0f);
    // Copying replaces the target's own name as well, so "copy" becomes "level0".
    EXPECT_EQ(copy->GetName(), LevelName(0));
}

TEST_F(DeepGameObjectTree, FlagsMaterialsAnimationsAndFlamesReachTheDeepestLevel)
{
    ScopedParticleManager particles(1);
    const std::vector<CPGameObject*> chain = NewChain(kDepth);
    CPGameObject* deepest = chain.back();
    auto* animated = new FakeAnimatedObject(deepest, {"run"});
    deepest->SetVisual(animated, CPGameObject::kAnimatedMesh);
    auto* material = new FakeMaterial;
    deepest->SetFlameMaterial(material);
    deepest->SetFlameType(0);
    // A sibling of the deepest object, at the same level, carries a static mesh for the transform
    // check, since the deepest one already holds the animated visual. The walk thus has to cover
    // more than one child of a parent.
    auto* bakedObject = NewChild(chain[kDepth - 1], "baked");
    auto* baked = new FakeRenderObject(bakedObject);
    bakedObject->SetVisual(baked, CPGameObject::kStaticMesh);
    CPAnimationRequest request;
    request.name = "run";
    D3DXMATRIX transform;
    D3DXMatrixTranslation(&transform, 0.0f, 0.0f, 1.0f);

    RunOnSmallStack(
        [&]
        {
            chain[0]->SetReceiver(&m_receiver);
            chain[0]->SetFlagRecursive(false);
            chain[0]->ApplyMaterial();
            chain[0]->StartAnimation(request, true);
            chain[0]->TransformRenderObjects(transform);
            chain[0]->AttachFlame();
        });

    EXPECT_FALSE(deepest->IsStatic());
    EXPECT_FALSE(deepest->CastsShadow());
    EXPECT_EQ(animated->material, material);
    EXPECT_EQ(animated->playing, "run");
    ASSERT_EQ(baked->transforms.size(), 1u);
    EXPECT_EQ(baked->transforms[0], transform);
    // AttachFlame uses up the flame type: the 0 set above becomes -1, and a child named "flame"
    // with a particle system appears in its place.
    EXPECT_EQ(deepest->GetFlameType(), -1);
    EXPECT_EQ(deepest->GetChild("flame")->GetVisualKind(), CPGameObject::kParticleSystem);
}

TEST_F(DeepGameObjectTree, FollowersOfFollowersAreMovedAndFlaggedToTheLast)
{
    const std::vector<CPGameObject*> chain = NewFollowerChain(kDepth);

    RunOnSmallStack(
        [&]
        {
            chain[0]->SetPosition(1.0f, 2.0f, 3.0f);
            chain[0]->SetRotation(0.0f, 1.0f, 0.0f, 0.0f);
            chain[0]->SetStatic(false);
            chain[0]->SetFlagRecursive(false);
            chain[0]->UpdateTransforms();
        });

    // A follower takes its leader's position as it is, with no offset added per step. The last of
    // the 50000 therefore stands at exactly (1, 2, 3), unlike a child chain, where the steps add
    // up.
    EXPECT_EQ(chain.back()->GetPosition(), D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(chain.back()->GetRotation(), D3DXQUATERNION(0, 1, 0, 0));
    EXPECT_FALSE(chain.back()->IsStatic());
    EXPECT_FALSE(chain.back()->CastsShadow());
    // Updating the first leader must also update its followers, so the last one is no longer dirty
    // and its world matrix already holds y = 2.
    EXPECT_FALSE(chain.back()->AreTransformsDirty());
    EXPECT_EQ(chain.back()->GetWorldMatrix()._42, 2.0f);
}
