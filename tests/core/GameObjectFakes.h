/*
 * The fakes write what they are told into public fields, which a test reads back after driving a
 * game object. Those that can be copied make a new fake for the given owner, and most of them
 * point its source field at the original, so a test can tell which object a copy came from. Copies
 * start with empty records. The fixture opens a sweep before the test body and closes it
 * afterwards, while its runtime and script tasks are still there.
 */
#pragma once
// Stand-ins for the components of game objects (visuals, part animations,
// physics data, weapon component, materials, particle prototypes) that record
// what the game object calls on them, and a fixture that plays the host: it
// provides the task list and the command dispatcher and deletes every engine
// object a test leaves alive, game objects first (they hold references to the
// others; the fakes hold none).

#include "Render/PAnimatedObject.h"
#include "Render/PMaterial.h"
#include "Render/PParticleManager.h"
#include "Render/PParticleSystem.h"
#include "Render/PRenderObject.h"
#include "core/Globals.h"
#include "core/PGameObject.h"
#include "core/PPartAnimation.h"
#include "core/PScriptTask.h"
#include "core/PWeakRef.h"
#include "weapons/PWeaponComponent.h"
#include "world/PPhysicData.h"

#include "tests/support/NewObjectSweep.h"
#include "tests/support/ScopedRuntime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Adds no behaviour; tests need only its address, to see which material was handed on.
class FakeMaterial : public CPMaterial
{
public:
    unsigned int GetInstanceSize() const override { return sizeof(FakeMaterial); }
    std::string GetTypeName() const override { return "FakeMaterial"; }
};

// A light or a sprite: a render node that only knows how to be copied.
class FakeRenderNode : public CPRenderNode
{
public:
    explicit FakeRenderNode(CPGameObject* owner) : owner(owner) {}

    unsigned int GetInstanceSize() const override { return sizeof(FakeRenderNode); }
    std::string GetTypeName() const override { return "FakeRenderNode"; }
    bool IsShared() const override { return false; }
    void SetShared(bool) override {}
    int GetVertexCount() override { return 0; }
    int GetIndexCount() override { return 0; }
    void Fill(CPRenderVertex*, CPRenderIndex*, int, int) override {}
    void CopyIndices(CPRenderIndex*, int, int&, int&) override {}
    CPRefPtrT<CPMaterial> GetMaterial() const override { return nullptr; }
    // The new node takes the owner passed in, not the owner of this node. Only source links it to
    // the original.
    CPRefPtrT<CPRenderNode> CopyFor(CPGameObject* newOwner) const override
    {
        auto* copy = new FakeRenderNode(newOwner);
        copy->source = this;
        return copy;
    }

    CPGameObject* owner;
    const FakeRenderNode* source = nullptr;
};

// Keeps matrices instead of applying them, so a test can check the values and the number of calls
// without any vertices.
class FakeRenderObject : public CPRenderObject
{
public:
    explicit FakeRenderObject(CPGameObject* owner) : CPRenderObject(owner), owner(owner) {}

    unsigned int GetInstanceSize() const override { return sizeof(FakeRenderObject); }
    std::string GetTypeName() const override { return "FakeRenderObject"; }
    // The count tells a repeated call with an equal matrix from no call at all, which the stored
    // matrix alone could not show.
    void SetWorldMatrix(const D3DXMATRIX& world) override
    {
        worldMatrix = world;
        ++worldMatrixCopies;
    }
    // Kept in call order, because the order of transformations changes their combined result.
    void TransformVertices(const D3DXMATRIX& transform) override
    {
        transforms.push_back(transform);
    }
    void SetMaterial(CPRefPtrT<CPMaterial> newMaterial) override { material = newMaterial.Get(); }
    // Carries over neither the matrices nor the material. A test that expects them on a copy has
    // to see the game object set them again.
    CPRefPtrT<CPRenderNode> CopyFor(CPGameObject* newOwner) const override
    {
        auto* copy = new FakeRenderObject(newOwner);
        copy->source = this;
        return copy;
    }

    CPGameObject* owner;
    const FakeRenderObject* source = nullptr;
    // Not initialised by its default constructor, so read it only once worldMatrixCopies is above
    // 0.
    D3DXMATRIX worldMatrix;
    int worldMatrixCopies = 0;
    std::vector<D3DXMATRIX> transforms;
    CPMaterial* material = nullptr; // not referenced, so fakes can be deleted in any order
};

// Plays nothing: the set of names given at construction decides what HasAnimation answers, and
// requests are only written down.
class FakeAnimatedObject : public CPAnimatedObject
{
public:
    struct Play
    {
        std::string name;
        double startTime;
    };

    FakeAnimatedObject(CPGameObject* owner, std::set<std::string> names)
        : owner(owner), names(std::move(names))
    {
    }

    unsigned int GetInstanceSize() const override { return sizeof(FakeAnimatedObject); }
    std::string GetTypeName() const override { return "FakeAnimatedObject"; }
    const std::string& GetAnimationName() const override { return playing; }
    bool HasAnimation(const std::string& name) const override { return names.count(name) != 0; }
    // Does not check the name against the set, so a request for an unknown animation is recorded
    // too and becomes the current name.
    void PlayAnimation(const CPAnimationRequest& request, double startTime) override
    {
        plays.push_back({request.name, startTime});
        playing = request.name;
    }
    void SetMaterial(CPRefPtrT<CPMaterial> newMaterial) override { material = newMaterial.Get(); }
    // The copy knows the same animation names but starts with nothing playing and no recorded
    // plays. Unlike the other copies it has no source pointer.
    CPRefPtrT<CPRenderNode> CopyFor(CPGameObject* newOwner) const override
    {
        return new FakeAnimatedObject(newOwner, names);
    }

    CPGameObject* owner;
    std::set<std::string> names;
    // Empty until the first PlayAnimation, and after that the name of the latest request, with no
    // return to empty when an animation would have ended.
    std::string playing;
    std::vector<Play> plays;
    CPMaterial* material = nullptr; // not referenced, so fakes can be deleted in any order
};

class FakeParticleSystem : public CPParticleSystem
{
public:
    using CPParticleSystem::CPParticleSystem;

    unsigned int GetInstanceSize() const override { return sizeof(FakeParticleSystem); }
    std::string GetTypeName() const override { return "FakeParticleSystem"; }
    void Update() override {}
    int GetTag() const override { return 1; }
    // Hands the copy back through the untyped reference and keeps the owner of the original, since
    // no new owner is passed in. A caller that wants another owner has to set it afterwards.
    void Clone(CPRefPtr& copy) const override
    {
        auto* clone = new FakeParticleSystem(GetOwner());
        clone->source = this;
        copy = clone;
    }

    const FakeParticleSystem* source = nullptr;
};

// Installs a particle manager with the given prototypes as g_ParticleManager.
class ScopedParticleManager
{
public:
    // The manager that was installed before is remembered first. The prototypes have no owner, and
    // the new manager becomes visible through the global only once they are all in it.
    explicit ScopedParticleManager(int prototypes) : m_previous(g_ParticleManager)
    {
        for (int i = 0; i < prototypes; ++i)
            m_manager.AddPrototype(new FakeParticleSystem(nullptr));
        g_ParticleManager = &m_manager;
    }
    // The global is put back before m_manager is destroyed, so it does not point at a dead
    // manager. Nested scopes have to end in reverse order for this to restore the right one.
    ~ScopedParticleManager() { g_ParticleManager = m_previous; }
    // A copy would put the old pointer back a second time when it ends.
    ScopedParticleManager(const ScopedParticleManager&) = delete;
    ScopedParticleManager& operator=(const ScopedParticleManager&) = delete;

private:
    CPParticleManager* m_previous;
    CPParticleManager m_manager;
};

class FakePartAnimation : public CPPartAnimation
{
public:
    unsigned int GetInstanceSize() const override { return sizeof(FakePartAnimation); }
    std::string GetTypeName() const override { return "FakePartAnimation"; }
    void Update() override {}
    int GetTag() const override { return 1; }
    // Besides the target, only the loop flag is carried over, read from this animation. Other
    // state of the original has to be checked through source.
    CPRefPtrT<CPPartAnimation> CopyFor(CPGameObject* target) const override
    {
        auto* copy = new FakePartAnimation;
        copy->SetTarget(target);
        copy->SetLoop(IsLooping());
        copy->source = this;
        return copy;
    }

    const FakePartAnimation* source = nullptr;
};

// Moves nothing; positions and rotations are appended in call order, so the last entry is the
// latest one and an empty list means that no call came.
class FakePhysicData : public CPPhysicData
{
public:
    explicit FakePhysicData(CPGameObject* owner) : owner(owner) {}

    unsigned int GetInstanceSize() const override { return sizeof(FakePhysicData); }
    std::string GetTypeName() const override { return "FakePhysicData"; }
    void SetPosition(float x, float y, float z) override { positions.emplace_back(x, y, z); }
    void SetRotation(float x, float y, float z, float w) override
    {
        rotations.emplace_back(x, y, z, w);
    }
    CPRefPtrT<CPPhysicData> CopyFor(CPGameObject* newOwner) const override
    {
        auto* copy = new FakePhysicData(newOwner);
        copy->source = this;
        return copy;
    }

    CPGameObject* owner;
    const FakePhysicData* source = nullptr;
    std::vector<D3DXVECTOR3> positions;
    std::vector<D3DXQUATERNION> rotations;
};

// Keeps one list for the order of all three calls and a second one for the details of hits. A hit
// adds to both, so the n-th "hit" in calls belongs to the n-th entry of hits.
class FakeWeapon : public CPWeaponComponent
{
public:
    struct Hit
    {
        D3DXVECTOR3 point;
        D3DXVECTOR3 direction;
        float amount;
        bool noEffect;
        bool oilOnly;
    };

    void OnAnimationEnd() override { calls.push_back("animation end"); }
    void Update() override { calls.push_back("update"); }
    void OnHit(const D3DXVECTOR3& point, const D3DXVECTOR3& direction, float amount, bool noEffect,
               bool oilOnly) override
    {
        calls.push_back("hit");
        hits.push_back({point, direction, amount, noEffect, oilOnly});
    }

    std::vector<std::string> calls;
    std::vector<Hit> hits;
};

// Engine objects made in a test body with `new` are deleted when the test
// ends; the script tasks and the runtime belong to the fixture.
class GameObjectTest : public testing::Test
{
protected:
    // The fixture's members are already constructed at this point, so the runtime and the two
    // script tasks exist before the sweep does.
    void SetUp() override
    {
        m_sweep.emplace(NewObjectSweep::Order::NewestFirst, NewObjectSweep::Resources::Deleted);
    }

    // Runs after the locals of the test body are gone but before any fixture member is destroyed,
    // so objects deleted here can still reach the runtime.
    void TearDown() override { m_sweep.reset(); }

    // The commands queued in the receiver, oldest first, each as
    // "name:parameter,parameter".
    static std::vector<std::string> Drain(CPScriptTask& receiver)
    {
        std::vector<std::string> commands;
        // Taking a command makes it the current one, so draining uses the queue up: a second call
        // gives only what was queued in between.
        while (receiver.SetNextCommand())
        {
            const CPCommand* command = receiver.GetCurrentCommand();
            std::string text = command->GetName() + ":";
            // A command "Move" with the parameters "1" and "2" becomes "Move:1,2". Without
            // parameters the colon stays, as in "Move:".
            for (std::size_t i = 0; i < command->GetParams().size(); ++i)
                text += (i == 0 ? "" : ",") + command->GetParams()[i];
            commands.push_back(text);
        }
        return commands;
    }

    // Declared before the script tasks, so it is constructed before them and destroyed after them.
    ScopedRuntime m_runtime;
    CPScriptTask m_receiver;
    CPScriptTask m_otherReceiver;

private:
    std::optional<NewObjectSweep> m_sweep;
};
