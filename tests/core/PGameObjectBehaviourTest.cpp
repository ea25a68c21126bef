/*
 * Exercises CPGameObject through its public calls: switching a tree of objects on and off,
 * animations, damage, flames, descriptions and copying. Activation walks the tree, puts script
 * receivers and running animations or particles into the task list, and posts events that the
 * tests read back with Drain. Fakes stand in for visuals, weapons and physics and record what the
 * object passes on. The fixture supplies the runtime and two receivers, so the order matters: a
 * receiver must be listed, and thereby active, before it can hear an event.
 */
#include "core/PGameObject.h"

#include "core/PObjectHandles.h"
#include "core/PRayQuery.h"
#include "tests/core/GameObjectFakes.h"
#include "tests/support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

namespace
{
using testing::ElementsAre;
using testing::IsEmpty;

using GameObjectActivation = GameObjectTest;
using GameObjectAnimations = GameObjectTest;
using GameObjectDamage = GameObjectTest;
using GameObjectFlames = GameObjectTest;
using GameObjectDescription = GameObjectTest;
using GameObjectCopy = GameObjectTest;

// The identity that events carry: the full address as a signed decimal.
std::string Id(const CPGameObject* object)
{
    return ObjectHandleText(object);
}

CPGameObject* NewChild(CPGameObject* parent, const std::string& name)
{
    auto* child = new CPGameObject(name);
    // The parent takes the child into its own list of handles; the pointer returned is for the
    // test to look through.
    parent->AddChild(child);
    return child;
}

std::vector<int> Keys(const CPTaskList& list)
{
    std::vector<int> keys;
    // Keeps the order of the list and does not sort, so the result shows whether the list itself
    // is in key order.
    for (const CPTask* task : list.GetTasks())
        keys.push_back(task->GetKey());
    return keys;
}

// A task that only sits in the list.
class IdleTask : public CPTask
{
public:
    // The key is set before the task is added, because the list uses it to choose the place.
    explicit IdleTask(int key) { SetKey(key); }
    unsigned int GetInstanceSize() const override { return sizeof(IdleTask); }
    std::string GetTypeName() const override { return "IdleTask"; }
    void Update() override {}
    int GetTag() const override { return 0; }
};

// The "flame" children of the object.
std::vector<CPGameObject*> Flames(const CPGameObject& object)
{
    std::vector<CPGameObject*> flames;
    for (const auto& child : object.GetChildren())
    {
        // Looks at direct children alone, so a flame on a grandchild is not counted for this
        // object.
        if (child->GetName() == "flame")
            flames.push_back(child.Get());
    }
    return flames;
}
} // namespace

// Activation and events

TEST_F(GameObjectActivation, ActivatingTwicePostsAddObjectOncePerReceiver)
{
    auto* root = new CPGameObject("root");
    auto* enemy = NewChild(root, "enemy");
    auto* plain = NewChild(root, "plain");
    root->SetReceiver(&m_receiver);
    enemy->SetReceiver(&m_otherReceiver);

    root->Activate(300);
    // The tree is already active, so the second call must not post anything.
    root->Activate(300);

    EXPECT_TRUE(root->IsActive());
    EXPECT_TRUE(enemy->IsActive());
    EXPECT_TRUE(plain->IsActive());
    // The plain child has no receiver of its own, and its activation is not reported to its
    // parent's receiver either.
    EXPECT_THAT(Drain(m_receiver), ElementsAre("add_object:" + Id(root)));
    EXPECT_THAT(Drain(m_otherReceiver), ElementsAre("add_object:" + Id(enemy)));
}

TEST_F(GameObjectActivation, EventsNameTheObjectByItsHandle)
{
    auto* object = new CPGameObject("object");
    object->SetReceiver(&m_receiver);

    object->Activate(1);

    ASSERT_TRUE(m_receiver.SetNextCommand());
    const std::string parameter = m_receiver.GetCurrentCommand()->GetParams().at(0);
    // A script gets nothing but this text, so it must be enough to find the object again.
    EXPECT_EQ(ObjectOfHandle(std::stoull(parameter)), object);
}

TEST_F(GameObjectActivation, DestroyedReceiverReadsAsNoneAndGetsNoEvents)
{
    auto* object = new CPGameObject("object");
    auto* receiver = new CPScriptTask;
    object->SetReceiver(receiver);
    ASSERT_EQ(object->GetReceiver().Get(), receiver);

    // The object is not told to drop the receiver; its reference has to read as empty by itself
    // once the task is destroyed.
    delete receiver;

    EXPECT_FALSE(object->GetReceiver().IsSet());
    // Without a receiver the object counts as its own script owner.
    EXPECT_EQ(object->GetScriptOwner().Get(), object);
    object->Activate(300);
    object->Deactivate();
    // With the receiver gone there is nothing to run, so activation leaves the list empty.
    EXPECT_EQ(m_runtime.TaskList().size(), 0u);
}

TEST_F(GameObjectActivation, ObjectOfAnotherKindAtAFreedReceiversAddressIsNoReceiver)
{
    // Large enough for either type and aligned for both, so the two objects can live at the same
    // address one after the other.
    alignas(std::max_align_t) unsigned char
        storage[std::max(sizeof(CPScriptTask), sizeof(CPGameObject))];
    auto* receiver = new (storage) CPScriptTask;
    auto* object = new CPGameObject("object");
    object->SetReceiver(receiver);
    // The storage did not come from a plain new, so the destructor is called by hand and the
    // memory stays in place.
    receiver->~CPScriptTask();
    // Now a live object of another type sits at the old address. A reference that checked just the
    // address, or just that something lives there, would take it for the receiver.
    auto* stranger = new (storage) CPGameObject("stranger");

    ASSERT_FALSE(object->GetReceiver().IsSet());
    EXPECT_EQ(object->GetScriptOwner().Get(), object);
    object->Activate(300);
    EXPECT_EQ(m_runtime.TaskList().size(), 0u);
    stranger->~CPGameObject();
}

TEST_F(GameObjectActivation, InactiveReceiverIsListedFirstSoItHearsAddObject)
{
    auto* object = new CPGameObject("object");
    object->SetReceiver(&m_receiver);
    ASSERT_FALSE(m_receiver.IsActive());

    // An inactive task drops commands, so the receiver has to enter the task list before
    // add_object is posted. It takes the key given to Activate.
    object->Activate(250);

    EXPECT_TRUE(m_receiver.IsActive());
    EXPECT_EQ(m_receiver.GetKey(), 250);
    EXPECT_TRUE(m_runtime.TaskList().Contains(&m_receiver));
    EXPECT_THAT(Drain(m_receiver), ElementsAre("add_object:" + Id(object)));
}

TEST_F(GameObjectActivation, DeactivatingPostsDeleteObjectOnceAndKeepsTheReceiverListed)
{
    auto* root = new CPGameObject("root");
    auto* child = NewChild(root, "child");
    child->SetReceiver(&m_receiver);
    root->Activate(300);
    // Empties the queue of add_object, so that what is drained later comes from the deactivation.
    Drain(m_receiver);

    root->Deactivate();
    root->Deactivate();

    EXPECT_FALSE(root->IsActive());
    EXPECT_FALSE(child->IsActive());
    EXPECT_THAT(Drain(m_receiver), ElementsAre("delete_object:" + Id(child)));
    // The receiver has to stay listed and active, or it could not handle the delete_object it was
    // just sent.
    EXPECT_TRUE(m_runtime.TaskList().Contains(&m_receiver));
    EXPECT_TRUE(m_receiver.IsActive());
}

TEST_F(GameObjectActivation, DestroyingAnActiveObjectPostsDeleteObject)
{
    auto* object = new CPGameObject("object");
    object->SetReceiver(&m_receiver);
    object->Activate(300);
    Drain(m_receiver);
    // Taken before the delete, because the object can no longer be asked afterwards.
    const std::string id = Id(object);

    // The destructor of an active object reports the deletion itself; no Deactivate call is needed
    // first.
    delete object;

    EXPECT_THAT(Drain(m_receiver), ElementsAre("delete_object:" + id));
}

TEST_F(GameObjectActivation, ReactivationKeepsTheListInKeyOrder)
{
    CPTaskList& list = m_runtime.TaskList();
    list.AddTask(new IdleTask(50));
    list.AddTask(new IdleTask(150));
    auto* object = new CPGameObject("object");
    object->SetReceiver(&m_receiver);
    auto* idle = new FakePartAnimation;
    object->AddAnimation("idle", idle);
    object->Activate(100);
    // Finishes the animation but leaves the receiver listed under key 100.
    object->Deactivate();

    // The receiver is still active and keeps key 100, while the animation has to come back under
    // 300. Changing its key without moving it would leave the list out of order.
    object->Activate(300);

    EXPECT_EQ(m_receiver.GetKey(), 100);
    EXPECT_EQ(idle->GetKey(), 300);
    EXPECT_TRUE(idle->IsActive());
    EXPECT_THAT(Keys(list), ElementsAre(50, 100, 150, 300));
    // A list that was out of order would put 120 in the wrong place, so this insertion tests the
    // order once more.
    list.AddTask(new IdleTask(120));
    EXPECT_THAT(Keys(list), ElementsAre(50, 100, 120, 150, 300));
}

TEST_F(GameObjectActivation, CurrentAnimationRunsWhileTheObjectIsActive)
{
    auto* object = new CPGameObject("object");
    auto* idle = new FakePartAnimation;
    object->AddAnimation("idle", idle);

    object->Activate(700);
    EXPECT_TRUE(idle->IsActive());
    EXPECT_EQ(idle->GetKey(), 700);
    EXPECT_TRUE(m_runtime.TaskList().Contains(idle));

    object->Deactivate();
    // Deactivating also marks the animation as finished, so the task list can drop it.
    EXPECT_FALSE(idle->IsActive());
    EXPECT_TRUE(idle->IsFinished());
}

TEST_F(GameObjectActivation, ParticleVisualRunsOnlyWhenVisible)
{
    for (const bool visible : {true, false})
    {
        auto* object = new CPGameObject("smoke");
        auto* particles = new FakeParticleSystem(object);
        object->SetVisual(particles, CPGameObject::kParticleSystem);
        // Set before activation, because that is when the object decides whether the particle
        // system is started.
        object->SetVisible(visible);

        object->Activate(600);
        EXPECT_EQ(particles->IsActive(), visible);
        EXPECT_EQ(m_runtime.TaskList().Contains(particles), visible);

        object->Deactivate();
        EXPECT_FALSE(particles->IsActive());
    }
}

TEST_F(GameObjectActivation, WorksWithoutTaskListOrDispatcher)
{
    auto* object = new CPGameObject("object");
    object->SetReceiver(&m_receiver);
    // The globals are saved and put back at the end, as the fixture still relies on them after the
    // test body.
    CPTaskList* taskList = g_TaskList;
    CPCommandDispatcher* dispatcher = g_CommandDispatcher;
    g_TaskList = nullptr;
    g_CommandDispatcher = nullptr;

    // None of these calls may touch the missing list or dispatcher. The receiver stays inactive,
    // since there is no list to start it.
    object->Activate(100);
    object->ApplyDamage(D3DXVECTOR3(), D3DXVECTOR3(), 1.0f, false, false);
    object->Deactivate();

    g_TaskList = taskList;
    g_CommandDispatcher = dispatcher;
    EXPECT_FALSE(object->IsActive());
    EXPECT_FALSE(m_receiver.IsActive());
}

TEST_F(GameObjectActivation, AnimationEndIsPostedToTheReceiver)
{
    auto* object = new CPGameObject("object");
    // Without a receiver this must pass quietly; the single event expected below comes from the
    // second call.
    object->OnAnimationEnd();
    object->SetReceiver(&m_receiver);
    // Listing the receiver makes it active, as the object itself is never activated in this test.
    m_runtime.TaskList().AddTask(&m_receiver);

    object->OnAnimationEnd();

    EXPECT_THAT(Drain(m_receiver), ElementsAre("animation_end:" + Id(object)));
}

// Animations

TEST_F(GameObjectAnimations, OnlyIdleBecomesTheCurrentLoopingAnimation)
{
    auto* object = new CPGameObject("object");
    auto* run = new FakePartAnimation;
    auto* idle = new FakePartAnimation;

    // Any animation makes the object non-static, but "run" is merely stored: it is neither current
    // nor looping until something starts it.
    object->AddAnimation("run", run);
    EXPECT_TRUE(object->HasAnimations());
    EXPECT_FALSE(object->IsStatic());
    EXPECT_EQ(object->GetCurrentAnimation(), nullptr);

    // The name "idle" alone makes this animation current and sets it looping.
    object->AddAnimation("idle", idle);
    EXPECT_EQ(object->GetCurrentAnimation(), idle);
    EXPECT_TRUE(idle->IsLooping());
    EXPECT_FALSE(run->IsLooping());
    EXPECT_EQ(object->GetAnimation("run").Get(), run);
    EXPECT_EQ(object->GetAnimation("idle").Get(), idle);
    EXPECT_FALSE(object->GetAnimation("walk").IsSet());
}

TEST_F(GameObjectAnimations, AddingUnderATakenNameReplaces)
{
    auto* object = new CPGameObject("object");
    auto* first = new FakePartAnimation;
    auto* second = new FakePartAnimation;

    object->AddAnimation("idle", first);
    object->AddAnimation("idle", second);
    // A null animation is ignored and does not clear the entry.
    object->AddAnimation("idle", nullptr);

    EXPECT_EQ(object->GetAnimation("idle").Get(), second);
    // The current animation has to follow the replacement; staying on the first would leave it
    // pointing at an animation the object no longer lists.
    EXPECT_EQ(object->GetCurrentAnimation(), second);
}

TEST_F(GameObjectAnimations, StartPlaysANamedAnimationOnTheAnimatedVisual)
{
    auto* object = new CPGameObject("enemy");
    auto* node = new FakeAnimatedObject(object, {"walk", "fire"});
    object->SetVisual(node, CPGameObject::kAnimatedMesh);
    g_TotalTime = 12.5;
    CPAnimationRequest request;
    request.name = "walk";
    // The offset is added to the game clock: 12.5 + 0.25 gives the start time 12.75.
    request.startOffset = 0.25f;

    object->StartAnimation(request, false);

    ASSERT_EQ(node->plays.size(), 1u);
    EXPECT_EQ(node->plays[0].name, "walk");
    EXPECT_DOUBLE_EQ(node->plays[0].startTime, 12.75);
}

TEST_F(GameObjectAnimations, StartWithoutRestartLeavesThePlayingAnimation)
{
    struct Case
    {
        const char* name;
        bool restart;
        // The number of plays expected after both calls, the first "walk" included.
        std::size_t plays;
    };
    // The same name without restart changes nothing, and with restart it plays again. Another
    // known name plays even without restart, while an unknown one leaves "walk" running even with
    // it.
    for (const Case& c : {Case{"walk", false, 1}, Case{"walk", true, 2}, Case{"fire", false, 2},
                          Case{"jump", true, 1}})
    {
        auto* object = new CPGameObject("enemy");
        auto* node = new FakeAnimatedObject(object, {"walk", "fire"});
        object->SetVisual(node, CPGameObject::kAnimatedMesh);
        g_TotalTime = 0.0;
        CPAnimationRequest request;
        request.name = "walk";
        object->StartAnimation(request, false);
        g_TotalTime = 3.0;

        request.name = c.name;
        object->StartAnimation(request, c.restart);

        EXPECT_EQ(node->plays.size(), c.plays) << c.name << " restart " << c.restart;
        // The start time tells which call played last: 3.0 for the second and 0.0 if the first
        // still stands.
        EXPECT_EQ(node->plays.back().startTime, c.plays == 2 ? 3.0 : 0.0) << c.name;
    }
}

TEST_F(GameObjectAnimations, StartReachesEveryAnimatedDescendant)
{
    auto* root = new CPGameObject("root");
    // The root's visual cannot be animated, so the walk has to pass it and go on to the children.
    root->SetVisual(new FakeRenderObject(root), CPGameObject::kStaticMesh);
    auto* arm = NewChild(root, "arm");
    auto* armNode = new FakeAnimatedObject(arm, {"wave"});
    arm->SetVisual(armNode, CPGameObject::kAnimatedMesh);
    // A grandchild, which shows that the walk goes on below an object that has already played the
    // animation itself.
    auto* hand = NewChild(arm, "hand");
    auto* handNode = new FakeAnimatedObject(hand, {"wave"});
    hand->SetVisual(handNode, CPGameObject::kAnimatedMesh);
    CPAnimationRequest request;
    request.name = "wave";

    root->StartAnimation(request, true);

    EXPECT_EQ(armNode->plays.size(), 1u);
    EXPECT_EQ(handNode->plays.size(), 1u);
}

// Damage and the weapon component

TEST_F(GameObjectDamage, PostsTheAmountWithTwoDecimals)
{
    struct Case
    {
        float amount;
        const char* text;
    };
    auto* object = new CPGameObject("object");
    object->SetReceiver(&m_receiver);
    // The object is not activated here, so the receiver is listed by hand to make it accept
    // events.
    m_runtime.TaskList().AddTask(&m_receiver);
    // The amount is rounded to two decimals with no thousands separator, which matters because a
    // comma would split the parameter in two.
    for (const Case& c : {Case{2.5f, "2.50"}, Case{1234.5678f, "1234.57"}, Case{-3.0f, "-3.00"},
                          Case{0.004f, "0.00"}})
    {
        object->ApplyDamage(D3DXVECTOR3(), D3DXVECTOR3(), c.amount, false, false);

        EXPECT_THAT(Drain(m_receiver), ElementsAre(std::string("damage:") + c.text));
    }
}

TEST_F(GameObjectDamage, OilOnlyHitSkipsTheEventButReachesTheWeapon)
{
    auto* object = new CPGameObject("enemy");
    object->SetReceiver(&m_receiver);
    m_runtime.TaskList().AddTask(&m_receiver);
    FakeWeapon weapon;
    object->SetWeaponComponent(&weapon);

    object->ApplyDamage(D3DXVECTOR3(1, 2, 3), D3DXVECTOR3(0, 1, 0), 7.5f, true, true);

    // The script hears nothing of this hit, yet the weapon below still gets the point, the
    // direction, the amount and both flags unchanged.
    EXPECT_THAT(Drain(m_receiver), IsEmpty());
    ASSERT_EQ(weapon.hits.size(), 1u);
    EXPECT_EQ(weapon.hits[0].point, D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(weapon.hits[0].direction, D3DXVECTOR3(0, 1, 0));
    EXPECT_EQ(weapon.hits[0].amount, 7.5f);
    EXPECT_TRUE(weapon.hits[0].noEffect);
    EXPECT_TRUE(weapon.hits[0].oilOnly);
    // The weapon is a local variable, so the object must let go of it before the test ends.
    object->SetWeaponComponent(nullptr);
}

TEST_F(GameObjectDamage, WeaponEventsAreForwardedWhenThereIsAWeapon)
{
    auto* object = new CPGameObject("enemy");
    // Without a weapon these three calls do nothing. The weapon is set afterwards, so its record
    // holds just the two later calls.
    object->OnWeaponAnimationEnd();
    object->UpdateWeapon();
    object->ApplyDamage(D3DXVECTOR3(), D3DXVECTOR3(), 1.0f, false, false);
    FakeWeapon weapon;
    object->SetWeaponComponent(&weapon);

    object->OnWeaponAnimationEnd();
    object->UpdateWeapon();

    EXPECT_THAT(weapon.calls, ElementsAre("animation end", "update"));
    object->SetWeaponComponent(nullptr);
}

// Flames and materials

TEST_F(GameObjectFlames, FlameIsAttachedOnceAsARunningChild)
{
    ScopedParticleManager particles(2);
    auto* object = new CPGameObject("barrel");
    object->SetPosition(1.0f, 2.0f, 3.0f);
    object->SetFlameType(1);

    object->AttachFlame();
    // The first call set the flame type to -1, so this one finds nothing to attach and the object
    // keeps a single flame.
    object->AttachFlame();

    const std::vector<CPGameObject*> flames = Flames(*object);
    ASSERT_EQ(flames.size(), 1u);
    EXPECT_EQ(object->GetFlameType(), -1);
    EXPECT_EQ(flames[0]->GetVisualKind(), CPGameObject::kParticleSystem);
    // The flame is a child object of its own, and the particle system is that child's visual, so
    // it belongs to the child and not to the barrel.
    CPParticleSystem* flame = flames[0]->GetParticleSystem();
    ASSERT_NE(flame, nullptr);
    EXPECT_EQ(flame->GetOwner(), flames[0]);
    EXPECT_EQ(flame->GetKey(), 200);
    EXPECT_TRUE(m_runtime.TaskList().Contains(flame));
    // Attaching also brings the matrices up to date, so the flame sits at the barrel's place (1,
    // 2, 3) at once and not a frame later.
    EXPECT_FALSE(object->AreTransformsDirty());
    EXPECT_EQ(flames[0]->GetParentMatrix(), object->GetWorldMatrix());
}

TEST_F(GameObjectFlames, ObjectWithoutFlameTypeOnlyWalksItsChildren)
{
    ScopedParticleManager particles(1);
    auto* root = new CPGameObject("root");
    auto* child = NewChild(root, "child");
    // Zero is a real flame type; having none is shown by a negative value.
    child->SetFlameType(0);

    root->AttachFlame();

    EXPECT_THAT(Flames(*root), IsEmpty());
    EXPECT_EQ(Flames(*child).size(), 1u);
}

TEST_F(GameObjectFlames, FlameTypeWithoutPrototypeAddsNothing)
{
    ScopedParticleManager particles(1);
    auto* object = new CPGameObject("barrel");
    // No particle prototype exists for this type, so neither a child nor a task may be left
    // behind.
    object->SetFlameType(5);

    object->AttachFlame();

    EXPECT_THAT(Flames(*object), IsEmpty());
    EXPECT_TRUE(m_runtime.TaskList().empty());
}

TEST_F(GameObjectFlames, FlameMaterialGoesToMeshVisualsOfTheTree)
{
    auto* root = new CPGameObject("root");
    auto* rootMesh = new FakeRenderObject(root);
    root->SetVisual(rootMesh, CPGameObject::kStaticMesh);
    auto* child = NewChild(root, "child");
    auto* childNode = new FakeAnimatedObject(child, {});
    child->SetVisual(childNode, CPGameObject::kAnimatedMesh);
    auto* material = new FakeMaterial;
    // Set on the child alone. The walk starts at the root, but each object applies its own
    // material, so the root's mesh stays without one.
    child->SetFlameMaterial(material);

    root->ApplyMaterial();

    EXPECT_EQ(rootMesh->material, nullptr);
    EXPECT_EQ(childNode->material, material);

    root->SetFlameMaterial(material);
    root->ApplyMaterial();
    EXPECT_EQ(rootMesh->material, material);
}

// Description

TEST_F(GameObjectDescription, LoadsFromTheDescriptionsFolder)
{
    TempFolder folder;
    folder.WriteFile("Data/Descriptions/barrel.xml",
                     "<object kind=\"barrel\"><health value=\"40\"/></object>");
    auto* object = new CPGameObject("barrel");
    // Just the file name is given; LoadDescription adds the descriptions folder and finds the file
    // whatever the case.
    object->SetDescriptionFile("Barrel.XML");

    EXPECT_TRUE(object->LoadDescription());

    const TiXmlElement* root = object->GetDescription().RootElement();
    // An ASSERT, because the checks after it dereference the root element.
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->Value(), "object");
    EXPECT_STREQ(root->Attribute("kind"), "barrel");
}

TEST_F(GameObjectDescription, MissingOrBrokenDescriptionFails)
{
    TempFolder folder;
    folder.WriteFile("Data/Descriptions/broken.xml", "<object><unclosed></object>");
    // A missing file, XML that is not well formed and an empty name must all return false, with no
    // exception.
    for (const char* file : {"missing.xml", "broken.xml", ""})
    {
        auto* object = new CPGameObject("object");
        object->SetDescriptionFile(file);

        EXPECT_FALSE(object->LoadDescription()) << file;
    }
}

// Copies

TEST_F(GameObjectCopy, CopiesChildrenAsNewObjects)
{
    auto* source = new CPGameObject("tank");
    auto* turret = NewChild(source, "turret");
    NewChild(turret, "barrel");
    NewChild(source, "track");
    auto* copy = new CPGameObject("");

    copy->CopyFrom(source);

    CPGameObject::ObjectList tree;
    // Lists the tree depth first with parents before children, so the barrel under the turret
    // comes before the track.
    copy->CollectTree(tree);
    ASSERT_EQ(tree.size(), 4u);
    EXPECT_EQ(tree[0]->GetName(), "tank");
    EXPECT_EQ(tree[1]->GetName(), "turret");
    EXPECT_EQ(tree[2]->GetName(), "barrel");
    EXPECT_EQ(tree[3]->GetName(), "track");
    // The child is a new object, and its parent link points to the copy and not to the source.
    EXPECT_NE(tree[1].Get(), turret);
    EXPECT_EQ(tree[1]->GetParent().Get(), copy);
    EXPECT_EQ(copy->GetChild("turret").Get(), tree[1].Get());
    EXPECT_EQ(tree[1]->FindChild("barrel").Get(), tree[2].Get());

    // Moving and hiding the copied turret must leave the source's turret as it was, which shows
    // they share no state.
    tree[1]->SetPosition(0.0f, 0.0f, 9.0f);
    tree[1]->SetVisible(false);
    EXPECT_EQ(turret->GetPosition(), D3DXVECTOR3());
    EXPECT_TRUE(turret->IsVisible());
    EXPECT_EQ(source->GetChildren().size(), 2u);
}

TEST_F(GameObjectCopy, CopiesPlacementFlagsNameAndReceiver)
{
    auto* source = new CPGameObject("crate");
    source->SetPosition(1.0f, 2.0f, 3.0f);
    source->SetRotation(0.0f, 0.0f, 1.0f, 0.0f);
    // The source's matrices are brought up to date first, so the copy can take over the finished
    // world matrix and need no update of its own.
    source->UpdateTransforms();
    source->SetReceiver(&m_receiver);
    source->SetVisible(false);
    source->SetFlagRecursive(false);
    source->SetFlameType(3);
    auto* flameMaterial = new FakeMaterial;
    auto* shadowMaterial = new FakeMaterial;
    source->SetFlameMaterial(flameMaterial);
    source->SetShadowMaterial(shadowMaterial);
    auto* copy = new CPGameObject("new");

    copy->CopyFrom(source);

    EXPECT_EQ(copy->GetName(), "crate");
    EXPECT_EQ(copy->GetPosition(), source->GetPosition());
    EXPECT_EQ(copy->GetRotation(), source->GetRotation());
    EXPECT_EQ(copy->GetWorldMatrix(), source->GetWorldMatrix());
    EXPECT_FALSE(copy->AreTransformsDirty());
    EXPECT_EQ(copy->GetReceiver().Get(), &m_receiver);
    EXPECT_FALSE(copy->IsVisible());
    EXPECT_FALSE(copy->IsStatic());
    EXPECT_FALSE(copy->CastsShadow());
    EXPECT_EQ(copy->GetFlameType(), 3);
    // Materials are shared: the copy refers to the same object, unlike children and visuals, which
    // are made anew.
    EXPECT_EQ(copy->GetFlameMaterial(), flameMaterial);
    EXPECT_EQ(copy->GetShadowMaterial(), shadowMaterial);
}

TEST_F(GameObjectCopy, LeavesAttachedObjectsWeaponCarParametersAndLinePoints)
{
    auto* follower = new CPGameObject("follower");
    auto* source = new CPGameObject("source");
    source->AddAttachedObject(follower, 0);
    FakeWeapon weapon;
    source->SetWeaponComponent(&weapon);
    source->SetParameters("speed=3");
    source->GetLineKeyPoints().push_back(D3DXVECTOR3(1, 1, 1));
    auto* copy = new CPGameObject("copy");

    // What is tied to the one source object stays behind: followers, the weapon, the parameter
    // text and the line points. The copy starts without them.
    copy->CopyFrom(source);

    EXPECT_TRUE(copy->GetAttachedObjects().empty());
    EXPECT_EQ(copy->GetWeaponComponent(), nullptr);
    EXPECT_FALSE(copy->GetCar().IsSet());
    EXPECT_EQ(copy->GetParameters(), "");
    EXPECT_TRUE(copy->GetLineKeyPoints().empty());
    source->SetWeaponComponent(nullptr);
    delete source;
}

TEST_F(GameObjectCopy, PartBoxesKeepTheirPlacement)
{
    auto* source = new CPGameObject("source");
    CPOrientedBox part(D3DXVECTOR3(), D3DXVECTOR3(1, 1, 1));
    D3DXMATRIX placement;
    // Places the part four units along z, away from the object's centre, so that a lost placement
    // changes the ray result below.
    part.SetLocalMatrix(*D3DXMatrixTranslation(&placement, 0.0f, 0.0f, 4.0f));
    source->AddPartBox(part);
    source->SetBoundingBox(CPOrientedBox(D3DXVECTOR3(), D3DXVECTOR3(2, 2, 2)));
    source->SetPosition(5.0f, 0.0f, 0.0f);
    source->UpdateTransforms();
    auto* copy = new CPGameObject("copy");

    copy->CopyFrom(source);

    ASSERT_EQ(copy->GetPartBoxes().size(), 1u);
    EXPECT_EQ(copy->GetPartBoxes()[0].GetLocalMatrix(), placement);
    EXPECT_EQ(copy->GetPartBoxes()[0].GetMin(), source->GetPartBoxes()[0].GetMin());
    EXPECT_EQ(copy->GetPartsBox().minimum, source->GetPartsBox().minimum);
    EXPECT_EQ(copy->GetOwnBox().GetHalfExtents(), D3DXVECTOR3(2, 2, 2));
    EXPECT_EQ(copy->GetBoundsBox().maximum, source->GetBoundsBox().maximum);

    CPRayQuery query;
    query.origin = D3DXVECTOR3(5.0f, 0.0f, 10.0f);
    query.direction = D3DXVECTOR3(0.0f, 0.0f, -1.0f);
    query.length = 100.0f;
    // The copy stands at x = 5 and its part reaches from z = 3 to z = 5. The ray starts at z = 10
    // and meets the part after 5 units; the object's own box, ending at z = 2, would give 8.
    EXPECT_TRUE(copy->PickRay(query));
    EXPECT_EQ(query.hitObject.Get(), copy);
    // The length goes in as the reach of the ray, 100, and comes back as the distance to the hit.
    EXPECT_FLOAT_EQ(query.length, 5.0f);
}

TEST_F(GameObjectCopy, VisualOfEachKindIsMadeForTheCopy)
{
    auto* mesh = new CPGameObject("mesh");
    auto* meshNode = new FakeRenderObject(mesh);
    mesh->SetVisual(meshNode, CPGameObject::kStaticMesh);
    auto* light = new CPGameObject("light");
    light->SetVisual(new FakeRenderNode(light), CPGameObject::kLight);
    auto* smoke = new CPGameObject("smoke");
    auto* smokeSystem = new FakeParticleSystem(smoke);
    smoke->SetVisual(smokeSystem, CPGameObject::kParticleSystem);
    auto* empty = new CPGameObject("empty");

    auto* meshCopy = new CPGameObject("");
    meshCopy->CopyFrom(mesh);
    auto* lightCopy = new CPGameObject("");
    lightCopy->CopyFrom(light);
    auto* smokeCopy = new CPGameObject("");
    smokeCopy->CopyFrom(smoke);
    auto* emptyCopy = new CPGameObject("");
    emptyCopy->CopyFrom(empty);

    // The cast yields null if the copy got a visual of another type, so it checks the kind as well
    // as giving access to the record.
    auto* copiedMesh = dynamic_cast<FakeRenderObject*>(meshCopy->GetRenderObject());
    ASSERT_NE(copiedMesh, nullptr);
    EXPECT_EQ(copiedMesh->source, meshNode);
    EXPECT_EQ(copiedMesh->owner, meshCopy);
    // The new visual has to receive the copy's matrix when it is made.
    EXPECT_EQ(copiedMesh->worldMatrix, meshCopy->GetWorldMatrix());
    EXPECT_EQ(lightCopy->GetVisualKind(), CPGameObject::kLight);
    auto* copiedLight = dynamic_cast<FakeRenderNode*>(lightCopy->GetRenderNode());
    ASSERT_NE(copiedLight, nullptr);
    EXPECT_EQ(copiedLight->owner, lightCopy);
    auto* copiedSmoke = dynamic_cast<FakeParticleSystem*>(smokeCopy->GetParticleSystem());
    ASSERT_NE(copiedSmoke, nullptr);
    EXPECT_EQ(copiedSmoke->source, smokeSystem);
    EXPECT_EQ(copiedSmoke->GetOwner(), smokeCopy);
    // Copying must not hand the source's particle system over to the new object.
    EXPECT_EQ(smokeSystem->GetOwner(), smoke);
    // An object without a visual gives a copy without one, and its kind says so too.
    EXPECT_EQ(emptyCopy->GetVisual(), nullptr);
    EXPECT_EQ(emptyCopy->GetVisualKind(), CPGameObject::kEmptyRoot);
}

TEST_F(GameObjectCopy, AnimationsAndPhysicsAreCopiedForTheCopy)
{
    auto* source = new CPGameObject("enemy");
    auto* idle = new FakePartAnimation;
    auto* run = new FakePartAnimation;
    source->AddAnimation("idle", idle);
    source->AddAnimation("run", run);
    auto* body = new FakePhysicData(source);
    source->SetPhysicData(body);
    auto* copy = new CPGameObject("");

    copy->CopyFrom(source);

    // The copy's current animation must be its own idle, made from the source's one, and not the
    // source's animation itself.
    auto* copiedIdle = dynamic_cast<FakePartAnimation*>(copy->GetCurrentAnimation());
    ASSERT_NE(copiedIdle, nullptr);
    EXPECT_EQ(copiedIdle->source, idle);
    // The target has to be the copy; otherwise the copied animation would go on moving the source.
    EXPECT_EQ(copiedIdle->GetTarget(), copy);
    EXPECT_TRUE(copiedIdle->IsLooping());
    auto* copiedRun = dynamic_cast<FakePartAnimation*>(copy->GetAnimation("run").Get());
    ASSERT_NE(copiedRun, nullptr);
    EXPECT_EQ(copiedRun->source, run);
    EXPECT_TRUE(copy->HasAnimations());
    auto* copiedBody = dynamic_cast<FakePhysicData*>(copy->GetPhysicData());
    ASSERT_NE(copiedBody, nullptr);
    // The record names the source's body as the model, while the owner is the copy, so each object
    // has a body of its own.
    EXPECT_EQ(copiedBody->source, body);
    EXPECT_EQ(copiedBody->owner, copy);
}

TEST_F(GameObjectCopy, DescriptionDocumentIsCopied)
{
    TempFolder folder;
    folder.WriteFile("Data/Descriptions/crate.xml", "<crate weight=\"12\"/>");
    auto* source = new CPGameObject("crate");
    source->SetDescriptionFile("crate.xml");
    ASSERT_TRUE(source->LoadDescription());
    auto* copy = new CPGameObject("");

    copy->CopyFrom(source);

    const TiXmlElement* root = copy->GetDescription().RootElement();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->Attribute("weight"), "12");
    // The text is equal but the elements differ: each object has its own document, and changing
    // one leaves the other alone.
    EXPECT_NE(root, source->GetDescription().RootElement());
}

TEST_F(GameObjectCopy, CopyingFromItselfOrNothingChangesNothing)
{
    auto* object = new CPGameObject("tank");
    NewChild(object, "turret");
    object->AddPartBox(CPOrientedBox(D3DXVECTOR3(), D3DXVECTOR3(1, 1, 1)));
    object->AddAnimation("idle", new FakePartAnimation);
    object->UpdateTransforms();

    // A copy that first cleared its target would lose everything here, and one that merely added
    // would double it. The counts of one below rule out both.
    object->CopyFrom(object);
    // Copying from null is allowed and leaves the object as it is.
    object->CopyFrom(nullptr);

    EXPECT_EQ(object->GetName(), "tank");
    EXPECT_EQ(object->GetChildren().size(), 1u);
    EXPECT_EQ(object->GetPartBoxes().size(), 1u);
    EXPECT_EQ(object->GetAnimation("idle").Get(), object->GetCurrentAnimation());
}
