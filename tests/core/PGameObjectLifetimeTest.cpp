/*
 * Checks how a game object copes when a visual, an animation or a flame it refers to ends out of
 * step with it. Where such a part is deleted, the tests read it back as null or unset, copy the
 * object and run UseAndDelete over it, then expect an empty task list. Two tests build a second
 * part at the address of the first, which would expose a reference that goes by address alone. The
 * flame tests delete the burning object and watch its flame through weak references.
 */
#include "core/PGameObject.h"

#include "core/PWeakRef.h"
#include "tests/core/GameObjectFakes.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>

namespace
{
using GameObjectComponentLifetime = GameObjectTest;
using GameObjectFlameLifetime = GameObjectTest;

CPAnimationRequest Request(const std::string& name)
{
    CPAnimationRequest request;
    request.name = name;
    return request;
}

// Every operation that reaches the visual or the animations, then the
// object's end.
void UseAndDelete(CPGameObject* object)
{
    object->SetPosition(1.0f, 2.0f, 3.0f);
    object->UpdateTransforms();
    object->StartAnimation(Request("run"), true);
    object->ApplyMaterial();
    object->Deactivate();
    object->Activate(300);
    delete object;
}
} // namespace

// Visual and animations ended before the object

TEST_F(GameObjectComponentLifetime, EndedVisualReadsAsNone)
{
    struct Case
    {
        const char* name;
        int kind;
        std::function<CPObject*(CPGameObject*)> make;
    };
    const Case cases[] = {
        {"static mesh", CPGameObject::kStaticMesh,
         [](CPGameObject* owner) { return new FakeRenderObject(owner); }},
        {"animated mesh", CPGameObject::kAnimatedMesh,
         [](CPGameObject* owner) { return new FakeAnimatedObject(owner, {"run"}); }},
        {"light", CPGameObject::kLight,
         [](CPGameObject* owner) { return new FakeRenderNode(owner); }},
        {"particle system", CPGameObject::kParticleSystem,
         [](CPGameObject* owner) { return new FakeParticleSystem(owner); }},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        auto* object = new CPGameObject("object");
        CPObject* visual = test.make(object);
        object->SetVisual(visual, test.kind);
        object->SetFlameMaterial(new FakeMaterial);
        object->Activate(300);

        delete visual;

        EXPECT_EQ(object->GetVisual(), nullptr);
        EXPECT_EQ(object->GetVisualKind(), CPGameObject::kEmptyRoot);
        EXPECT_EQ(object->GetRenderNode(), nullptr);
        EXPECT_EQ(object->GetParticleSystem(), nullptr);
        // UpdateTransforms returns 0 for an object that has not moved, so the mark forces a pass
        // that reports the kind.
        object->MarkTransformsDirty();
        EXPECT_EQ(object->UpdateTransforms(), CPGameObject::kEmptyRoot);
        auto* copy = new CPGameObject("copy");
        copy->CopyFrom(object);
        EXPECT_EQ(copy->GetVisual(), nullptr);
        EXPECT_EQ(copy->GetVisualKind(), CPGameObject::kEmptyRoot);
        // Comes last because it deletes the object; the empty task list then shows that neither
        // activation left an entry behind.
        UseAndDelete(object);
        EXPECT_TRUE(m_runtime.TaskList().empty());
    }
}

TEST_F(GameObjectComponentLifetime, MeshMadeWhereTheVisualEndedIsNotTakenForIt)
{
    // Both meshes are built in this one buffer, so the second has exactly the address of the
    // first.
    alignas(FakeRenderObject) unsigned char storage[sizeof(FakeRenderObject)];
    auto* object = new CPGameObject("object");
    object->SetVisual(new (storage) FakeRenderObject(object), CPGameObject::kStaticMesh);
    reinterpret_cast<FakeRenderObject*>(storage)->~FakeRenderObject();
    auto* newcomer = new (storage) FakeRenderObject(nullptr);

    object->SetPosition(1.0f, 2.0f, 3.0f);
    object->UpdateTransforms();

    EXPECT_EQ(object->GetVisual(), nullptr);
    // An update copies the world matrix into a static mesh once, so a count of 0 shows that the
    // object left the newcomer alone.
    EXPECT_EQ(newcomer->worldMatrixCopies, 0);
    // The buffer is a local array, so the destructor is called by hand; delete would try to free
    // stack memory.
    newcomer->~FakeRenderObject();
}

TEST_F(GameObjectComponentLifetime, EndedCurrentAnimationReadsAsNone)
{
    auto* object = new CPGameObject("object");
    auto* idle = new FakePartAnimation;
    auto* run = new FakePartAnimation;
    object->AddAnimation("idle", idle);
    object->AddAnimation("run", run);
    object->Activate(300);

    delete idle;

    // There is no fallback: with "idle" gone no animation is current, although "run" is still
    // registered.
    EXPECT_EQ(object->GetCurrentAnimation(), nullptr);
    EXPECT_FALSE(object->GetAnimation("idle").IsSet());
    EXPECT_EQ(object->GetAnimation("run").Get(), run);
    auto* copy = new CPGameObject("copy");
    copy->CopyFrom(object);
    EXPECT_EQ(copy->GetCurrentAnimation(), nullptr);
    EXPECT_FALSE(copy->GetAnimation("idle").IsSet());
    EXPECT_TRUE(copy->GetAnimation("run").IsSet());
    UseAndDelete(object);
    EXPECT_TRUE(m_runtime.TaskList().empty());
}

TEST_F(GameObjectComponentLifetime, AnimationMadeWhereTheCurrentOneEndedIsNotListed)
{
    alignas(FakePartAnimation) unsigned char storage[sizeof(FakePartAnimation)];
    auto* object = new CPGameObject("object");
    object->AddAnimation("idle", new (storage) FakePartAnimation);
    // Unlike in the test above, the animation ends before Activate, so the newcomer already holds
    // its address when the object is activated.
    reinterpret_cast<FakePartAnimation*>(storage)->~FakePartAnimation();
    auto* newcomer = new (storage) FakePartAnimation;

    object->Activate(300);

    EXPECT_EQ(object->GetCurrentAnimation(), nullptr);
    EXPECT_FALSE(m_runtime.TaskList().Contains(newcomer));
    newcomer->~FakePartAnimation();
}

// Flames

TEST_F(GameObjectFlameLifetime, FlameEndsWithTheObjectThatBurns)
{
    struct Case
    {
        const char* name;
        std::function<void(CPGameObject* flame, CPParticleSystem* emitter)> before;
    };
    const Case cases[] = {
        {"flame whole", [](CPGameObject*, CPParticleSystem*) {}},
        {"flame object ended first", [](CPGameObject* flame, CPParticleSystem*) { delete flame; }},
        {"emitter ended first", [](CPGameObject*, CPParticleSystem* emitter) { delete emitter; }},
        {"flame object moved away", [](CPGameObject* flame, CPParticleSystem*)
         { (new CPGameObject("other"))->AddChild(flame); }},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        ScopedParticleManager particles(1);
        auto* object = new CPGameObject("barrel");
        object->SetFlameType(0);
        object->AttachFlame();
        CPGameObject* flame = object->GetChild("flame").Get();
        ASSERT_NE(flame, nullptr);
        // Weak references are taken before the case step runs, as that step may delete what the
        // raw pointers name.
        const CPWeakRef<CPGameObject> flameReference(flame);
        const CPWeakRef<CPParticleSystem> emitter(flame->GetParticleSystem());
        test.before(flame, emitter.Get());

        delete object;

        // This holds in the moved case too, where the flame is no longer a child of the deleted
        // object, so the child list alone cannot lead to it.
        EXPECT_EQ(flameReference.Get(), nullptr);
        EXPECT_EQ(emitter.Get(), nullptr);
        EXPECT_TRUE(m_runtime.TaskList().empty());
    }
}

TEST_F(GameObjectFlameLifetime, ChildsFlameEndsWithTheChildAndOtherChildrenStay)
{
    ScopedParticleManager particles(1);
    auto* root = new CPGameObject("root");
    auto* child = new CPGameObject("child");
    root->AddChild(child);
    // An ordinary child with the flame's name. It is added first and takes index 0, so the
    // attached flame is fetched by index 1 and not by name.
    auto* namedFlame = new CPGameObject("flame");
    child->AddChild(namedFlame);
    child->SetFlameType(0);
    // Called on the root, yet the child gets the flame: the call goes down the tree, and the root,
    // still at flame type -1, gets none.
    root->AttachFlame();
    ASSERT_EQ(child->GetChildren().size(), 2u);
    const CPWeakRef<CPGameObject> flame(child->GetChildren()[1].Get());

    delete child;

    EXPECT_EQ(flame.Get(), nullptr);
    EXPECT_TRUE(m_runtime.TaskList().empty());
    EXPECT_TRUE(IsLiveObject(namedFlame));
    EXPECT_FALSE(namedFlame->GetParent().IsSet());
    EXPECT_TRUE(root->GetChildren().empty());
}
