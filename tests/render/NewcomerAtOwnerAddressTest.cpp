// Render nodes, animated objects and part animations hold their owners and
// targets by address and serial: an object made later in the storage of one
// that ended is never taken for it, in any build.

#include "Render/PAnimatedObject.h"
#include "Render/PAnimation.h"
#include "Render/PLight.h"
#include "Render/PRenderObject.h"
#include "Render/PSprite.h"
#include "core/PDataFile.h"
#include "core/PPartAnimation.h"
#include "core/PScriptTask.h"
#include "tests/render/AnimationBlock.h"
#include "tests/render/NodeTestObjects.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace
{
// The two places are about 101 units apart, far beyond the tolerance of IsNear, so a position can
// match one of them at most.
const D3DXVECTOR3 kOwnerPlace(1.0f, 2.0f, 3.0f);
const D3DXVECTOR3 kNewcomerPlace(50.0f, 60.0f, 70.0f);

// What a holder does in one frame, and whether that reached the newcomer.
struct Holder
{
    // Asks the holder for its owner or target. It must give the owner while that lives and null
    // after its end, even when another object stands at the same address.
    std::function<const CPObject*()> held;
    std::function<void()> use;
    // True when the frame's use left a trace of the newcomer (its position in
    // what was drawn, its transform flag cleared, the newcomer moved).
    std::function<bool(const CPGameObject& newcomer)> reachedNewcomer;
};

struct HolderCase
{
    const char* holder;
    // Builds a fresh holder bound to the given owner. It is a function because the owner has to
    // exist first, and each case gets a new one.
    std::function<Holder(CPGameObject* owner)> make;
};

bool IsNear(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const D3DXVECTOR3 d = a - b;
    return D3DXVec3Length(&d) < 1.0f;
}

// The holders are made with new and left for NodeTest to delete. The owners and newcomers live in
// local storage, so the tests end those themselves.
class NewcomerAtOwnerAddress : public NodeTest
{
protected:
    // A two-frame animation of one triangle near the origin.
    CPAnimation* MakeAnimation()
    {
        // A frame count of 2, then a value equal to the number of duration units in a second, then
        // the two frames, which are identical. A test can thus tell the playing time but not the
        // frame from the shape.
        AnimationBlock block;
        block.Int(2).Float(CPAnimation::kDurationUnitsPerSecond);
        for (int i = 0; i < 2; ++i)
            block.Frame({MakeNodeVertex(0, 0, 0), MakeNodeVertex(1, 0, 0), MakeNodeVertex(0, 1, 0)},
                        {0, 1, 2});
        folder.WriteFile("pair.bin", block.Bytes());
        CPDataFile file("pair.bin");
        EXPECT_EQ(file.Load(), S_OK);
        auto* animation = new CPAnimation("pair");
        animation->Load(file);
        return animation;
    }

    // Counts, then a fill into room for what the counts promised.
    static std::vector<CPRenderVertex> Draw(CPRenderNode& node)
    {
        // Each draw counts as a frame of its own.
        ++g_FrameCounter;
        // The buffers have exactly the size that the counts promise, so Fill must not write more
        // than GetVertexCount and GetIndexCount said before. A node that draws nothing gives an
        // empty list.
        std::vector<CPRenderVertex> written(static_cast<std::size_t>(node.GetVertexCount()));
        std::vector<CPRenderIndex> indices(static_cast<std::size_t>(node.GetIndexCount()));
        node.Fill(written.data(), indices.data(), 0, 0);
        return written;
    }

    // One vertex near the place is enough. The test triangles have a corner at their origin, so a
    // mesh drawn at the newcomer's place is found by that corner. An empty list gives false.
    static bool DrewAt(const std::vector<CPRenderVertex>& written, const D3DXVECTOR3& place)
    {
        return std::any_of(written.begin(), written.end(),
                           [&place](const CPRenderVertex& vertex)
                           { return IsNear(vertex.position, place); });
    }

    // Wraps a node whose use is being drawn. Two traces give a wrong owner away: a vertex at the
    // newcomer's place, or the newcomer's transform flag cleared by the drawing, which catches a
    // node that touched the newcomer without drawing there.
    static Holder DrawingHolder(CPRenderNode* node, std::function<const CPObject*()> held)
    {
        // Shared by the two functions below: one stores what was drawn and the other looks at it
        // later, after this function has returned. The use must therefore run before the check.
        auto written = std::make_shared<std::vector<CPRenderVertex>>();
        return {std::move(held), [node, written] { *written = Draw(*node); },
                [written](const CPGameObject& newcomer)
                { return DrewAt(*written, kNewcomerPlace) || !newcomer.HasTransformChanged(); }};
    }

    // One entry per kind of holder. The first three are judged by what they draw, the light by the
    // position in its record, and the part animation by whether it moved the newcomer.
    std::vector<HolderCase> Cases()
    {
        return {
            {"render object owner",
             [](CPGameObject* owner)
             {
                 auto* mesh = new CPRenderObject(owner);
                 mesh->SetGeometry(
                     {MakeNodeVertex(0, 0, 0), MakeNodeVertex(1, 0, 0), MakeNodeVertex(0, 1, 0)},
                     {0, 1, 2});
                 return DrawingHolder(mesh, [mesh] { return mesh->GetOwner(); });
             }},
            {"sprite owner",
             [](CPGameObject* owner)
             {
                 auto* sprite = new CPSprite(1.0f);
                 sprite->SetOwner(owner);
                 return DrawingHolder(sprite, [sprite] { return sprite->GetOwner(); });
             }},
            {"animated object owner",
             [this](CPGameObject* owner)
             {
                 auto* node = new CPAnimatedObject;
                 node->SetOwner(owner);
                 node->AddAnimation("pair", MakeAnimation());
                 return DrawingHolder(node, [node] { return node->GetOwner(); });
             }},
            {"light owner",
             [](CPGameObject* owner)
             {
                 auto* light = new CPLight;
                 light->SetOwner(owner);
                 auto position = std::make_shared<D3DXVECTOR3>();
                 return Holder{[light] { return light->GetOwner(); },
                               [light, position]
                               {
                                   // A light writes no vertices, so its trace is the position in
                                   // its record. It is copied out here, at the time of use, for
                                   // the check that follows.
                                   const D3DVECTOR& p = light->GetLightRecord()->Position;
                                   *position = D3DXVECTOR3(p.x, p.y, p.z);
                               },
                               [position](const CPGameObject&)
                               { return IsNear(*position, kNewcomerPlace); }};
             }},
            {"part animation target",
             [](CPGameObject* owner)
             {
                 auto* animation = new CPPartAnimation;
                 D3DXMATRIX from;
                 D3DXMATRIX to;
                 // Half a second into the first key, which lasts one second, the blend of -9 and 9
                 // is x = 0. A newcomer taken for the target would land there, far from its own
                 // place, and the check would see it gone.
                 D3DXMatrixTranslation(&from, -9.0f, 0.0f, 0.0f);
                 D3DXMatrixTranslation(&to, 9.0f, 0.0f, 0.0f);
                 animation->SetKeys({from, to, to, to}, {1.0f, 1.0f, 1.0f, 1.0f});
                 animation->SetLoop(true);
                 animation->SetTarget(owner);
                 return Holder{[animation] { return animation->GetTarget(); },
                               [animation]
                               {
                                   // Update takes its step from this global. It is set back to
                                   // zero so the half second does not carry over into other
                                   // holders.
                                   g_FrameTime = 0.5f;
                                   animation->Update();
                                   g_FrameTime = 0.0f;
                               },
                               [](const CPGameObject& newcomer)
                               { return !IsNear(newcomer.GetPosition(), kNewcomerPlace); }};
             }},
        };
    }

    TempFolder folder;
};
} // namespace

TEST_F(NewcomerAtOwnerAddress, AHolderNeverTakesTheNewcomerForItsOwner)
{
    // Both objects are built in this one block, so the address is reused for certain and not just
    // when the allocator happens to do it. The alignas is needed for an object to be constructed
    // here.
    alignas(CPGameObject) unsigned char storage[sizeof(CPGameObject)];
    for (const HolderCase& c : Cases())
    {
        SCOPED_TRACE(c.holder);
        auto* owner = new (storage) CPGameObject("owner");
        owner->SetPosition(kOwnerPlace.x, kOwnerPlace.y, kOwnerPlace.z);
        owner->UpdateTransforms();
        const Holder holder = c.make(owner);
        // Makes sure the holder was bound at all; otherwise the null expected below would prove
        // nothing.
        ASSERT_EQ(holder.held(), owner);
        // Ends the object but keeps its storage, which the newcomer takes over.
        owner->~CPGameObject();

        auto* newcomer = new (storage) CPGameObject("newcomer");
        ASSERT_EQ(static_cast<void*>(newcomer), static_cast<void*>(owner));
        newcomer->SetPosition(kNewcomerPlace.x, kNewcomerPlace.y, kNewcomerPlace.z);
        newcomer->UpdateTransforms();
        // The flag has to be set before the use, or its clearing could not serve as a trace.
        ASSERT_TRUE(newcomer->HasTransformChanged());

        EXPECT_EQ(holder.held(), nullptr);
        holder.use();
        EXPECT_FALSE(holder.reachedNewcomer(*newcomer));
        // The storage must be free again before the next round builds its owner there, and no
        // object may outlive the block.
        newcomer->~CPGameObject();
    }
}

// The same rule for the task that an animated object reports to: a task built where the target
// ended must receive none of its commands.
TEST_F(NewcomerAtOwnerAddress, AnAnimatedObjectNeverReportsToATaskMadeWhereItsTargetEnded)
{
    alignas(CPScriptTask) unsigned char storage[sizeof(CPScriptTask)];
    CPGameObject* owner = MakeOwner(0, 0, 0);
    auto* node = new CPAnimatedObject;
    node->SetOwner(owner);
    node->AddAnimation("pair", MakeAnimation());
    CPAnimationRequest request;
    request.name = "pair";
    // One pass with a report at frame 0 asks for two messages, the report and the stop, so both
    // ways of reaching the target are tried.
    request.playCount = 1;
    request.reportFrame = 0;
    node->PlayAnimation(request, 0.0);

    auto* target = new (storage) CPScriptTask;
    node->SetTarget(target);
    ASSERT_EQ(node->GetTarget(), target);
    target->~CPScriptTask();
    auto* newcomer = new (storage) CPScriptTask;
    // Takes its place among the running tasks as a real receiver would, so a command sent to it by
    // mistake would arrive and be seen.
    m_runtime.TaskList().AddTask(newcomer);

    EXPECT_EQ(node->GetTarget(), nullptr);
    // The times run from within the pass to well past its end, and each draw moves the animation
    // on.
    for (const double time : {0.5, 1.5, 2.5})
    {
        g_TotalTime = time;
        Draw(*node);
    }
    // The animation did play to its end, so the empty command queue checked next is not due to
    // nothing having happened.
    EXPECT_TRUE(node->IsStopped());
    EXPECT_FALSE(newcomer->SetNextCommand()) << "neither report nor stop reached the newcomer";
    newcomer->~CPScriptTask();
}
