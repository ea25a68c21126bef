/*
 * Checks which frame an animated node writes for a given clock value, and what a play causes on
 * the way: loop counts, the stop, script events and weapon callbacks. Tests start a play with Play
 * and move the global clock through DrawAt, which asks for the counts before it fills the buffers.
 * The counts settle the frame and the fill must write that same frame, even if the clock or the
 * play changes in between. Events are commands queued on the receiver; reading them empties the
 * queue, so a check sees only what is new.
 */
#include "Render/PAnimatedObject.h"
#include "Render/PAnimation.h"
#include "Render/PFadeEffect.h"
#include "Render/RenderVertexTransform.h"
#include "core/PDataFile.h"
#include "core/PObjectHandles.h"
#include "core/PScriptTask.h"
#include "tests/render/AnimationBlock.h"
#include "tests/render/NodeTestObjects.h"
#include "tests/support/TempFolder.h"
#include "weapons/PWeaponComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Larger than the indices these tests write, so a slot that still holds it was not touched.
constexpr CPRenderIndex kSentinelIndex = 0xBEEF;
// The animation block stores the time per frame in these units, so MakeAnimation converts from
// seconds.
constexpr float kUnitsPerSecond = CPAnimation::kDurationUnitsPerSecond;

// Keeps the callbacks in the order they came, so a test can check both their kind and their
// number.
class RecordingWeapon : public CPWeaponComponent
{
public:
    void OnAnimationEnd() override { calls.push_back("end"); }
    void Update() override { calls.push_back("update"); }
    void OnHit(const D3DXVECTOR3&, const D3DXVECTOR3&, float, bool, bool) override {}

    std::vector<std::string> calls;
};

class AnimatedObjectTest : public NodeTest
{
protected:
    // An animation of `frames` frames of `frameTime` seconds; frame i has
    // i + 3 vertices at x = i and the triangle (0, 1, 2).
    CPAnimation* MakeAnimation(const std::string& name, int frames, float frameTime)
    {
        AnimationBlock block;
        block.Int(frames).Float(frameTime * kUnitsPerSecond);
        for (int i = 0; i < frames; ++i)
        {
            std::vector<CPRenderVertex> vertices;
            // Vertex count and x both identify the frame, which lets DrawAt check the count it was
            // promised against the data written.
            for (int v = 0; v < i + 3; ++v)
                vertices.push_back(MakeNodeVertex(static_cast<float>(i), static_cast<float>(v), 0));
            block.Frame(vertices, {0, 1, 2});
        }
        folder.WriteFile(name + ".bin", block.Bytes());
        CPDataFile file(name + ".bin");
        EXPECT_EQ(file.Load(), S_OK);
        auto* animation = new CPAnimation(name);
        animation->Load(file);
        return animation;
    }

    // A node on an owner at (100, 0, 0) holding "walk": ten frames of 0.1 s.
    void SetUp() override
    {
        NodeTest::SetUp();
        // The owner's x of 100 is added to the vertices; DrawAt subtracts it again to find the
        // frame.
        owner = MakeOwner(100, 0, 0);
        owner->SetWeaponComponent(&weapon);
        node = new CPAnimatedObject;
        node->SetOwner(owner);
        owner->SetVisual(node, CPGameObject::kAnimatedMesh);
        walk = MakeAnimation("walk", 10, 0.1f);
        node->AddAnimation("walk", walk);
        m_runtime.TaskList().AddTask(&receiver); // only an active receiver takes commands
    }

    void Play(const std::string& name, float speed = 1.0f, int playCount = 0, int reportFrame = -1,
              double startTime = 0.0)
    {
        CPAnimationRequest request;
        request.name = name;
        request.speed = speed;
        request.playCount = playCount;
        request.reportFrame = reportFrame;
        node->PlayAnimation(request, startTime);
        // PlayAnimation takes its target from request.reportObject, which is not set here, so the
        // receiver has to be set afterwards. A playCount of 0 loops without end and a reportFrame
        // of -1 reports nothing.
        node->SetTarget(&receiver);
    }

    // One frame of the render queue at `time`: counts, then the fill. Returns
    // the frame written (from its vertex count), -1 when nothing.
    int DrawAt(double time)
    {
        g_TotalTime = time;
        ++g_FrameCounter;
        const int vertexCount = node->GetVertexCount();
        const int indexCount = node->GetIndexCount();
        // One spare element in each buffer keeps data() usable when the count is 0 and gives an
        // overrun a place to show.
        vertices.assign(static_cast<std::size_t>(vertexCount) + 1, CPRenderVertex{});
        indices.assign(static_cast<std::size_t>(indexCount) + 1, kSentinelIndex);
        node->Fill(vertices.data(), indices.data(), 0, 0);
        EXPECT_EQ(indices.back(), kSentinelIndex) << "no index past the reserved space";
        if (vertexCount == 0)
            return -1;
        // For frame 5 there are 8 vertices with x = 105, so both sides give 5. This holds only
        // while the owner stands at x = 100.
        EXPECT_EQ(vertexCount - 3, static_cast<int>(vertices[0].position.x - 100.0f))
            << "the counts are those of the frame written";
        return vertexCount - 3;
    }

    std::vector<std::string> Events()
    {
        std::vector<std::string> events;
        // SetNextCommand makes the next queued command the current one and returns false once the
        // queue is empty.
        while (receiver.SetNextCommand())
        {
            const CPCommand* command = receiver.GetCurrentCommand();
            events.push_back(command->GetName() + ":" + command->GetParams().at(0));
        }
        return events;
    }

    std::string Id() const { return ObjectHandleText(&receiver); }

    TempFolder folder;
    RecordingWeapon weapon;
    CPScriptTask receiver;
    CPGameObject* owner = nullptr;
    CPAnimatedObject* node = nullptr;
    CPAnimation* walk = nullptr;
    std::vector<CPRenderVertex> vertices;
    std::vector<CPRenderIndex> indices;
};
} // namespace

TEST_F(AnimatedObjectTest, StartsWithNothingToDraw)
{
    CPAnimatedObject fresh;
    EXPECT_EQ(fresh.GetTypeName(), "CPAnimatedObject");
    EXPECT_EQ(fresh.GetAnimationName(), "");
    EXPECT_EQ(fresh.GetSpeed(), 1.0f);
    EXPECT_EQ(fresh.GetReportFrame(), -1);
    EXPECT_EQ(fresh.GetVertexCount(), 0);
    EXPECT_EQ(fresh.GetIndexCount(), 0);
    EXPECT_FALSE(fresh.IsShared());
    CPRenderIndex untouched = kSentinelIndex;
    // The null vertex buffer is acceptable here because a node without an animation writes
    // nothing.
    fresh.Fill(nullptr, &untouched, 0, 0);
    EXPECT_EQ(untouched, kSentinelIndex) << "no animation to draw";
}

TEST_F(AnimatedObjectTest, TheFirstAnimationAddedPlaysWithoutAStart)
{
    EXPECT_EQ(DrawAt(0.35), 3) << "\"walk\", added first, plays from time 0";
    // Only an explicit play sets the name; the animation that starts by being added leaves it
    // empty.
    EXPECT_EQ(node->GetAnimationName(), "");
    EXPECT_FALSE(node->IsStopped());

    node->AddAnimation("pair", MakeAnimation("pair", 2, 0.5f));
    EXPECT_EQ(DrawAt(0.55), 5) << "a later one does not take over";

    // Once the current animation is gone, "pair" is not promoted although it is still there. At
    // 0.75 it would show frame 1, so the 0 below belongs to "still".
    delete walk;
    node->AddAnimation("still", MakeAnimation("still", 1, 0.1f));
    EXPECT_EQ(DrawAt(0.75), 0) << "one added after the current one ended does";
}

TEST_F(AnimatedObjectTest, AnAnimationAddedToAStoppedNodeLeavesItStopped)
{
    Play("walk", 1.0f, 1);
    // The two draws lie on either side of the end of the one-second animation, because a pass ends
    // when the chosen frame is lower than the one before.
    DrawAt(0.55);
    DrawAt(1.05);
    ASSERT_TRUE(node->IsStopped());
    node->AddAnimation("pair", MakeAnimation("pair", 2, 0.5f));
    EXPECT_TRUE(node->IsStopped());
    // Frame 8 is the one "walk" stopped on; "pair" would have shown frame 1 at this time.
    EXPECT_EQ(DrawAt(1.55), 8);
}

TEST_F(AnimatedObjectTest, TheClockChoosesTheFrameAndTheOwnerPlacesIt)
{
    Play("walk");
    EXPECT_EQ(node->GetAnimationName(), "walk");
    EXPECT_EQ(DrawAt(0.35), 3);
    // Vertex 1 of frame 3 is at (3, 1, 0) in the animation, and the owner moves it by 100.
    EXPECT_EQ(vertices[1].position, D3DXVECTOR3(103, 1, 0));
    EXPECT_EQ(vertices[0].texture1, D3DXVECTOR2(0.5f, 1.5f));
    EXPECT_EQ(vertices[0].specular, 0x01020304u);
    EXPECT_EQ(indices[0], 0);
    EXPECT_EQ(indices[2], 2);
    EXPECT_EQ(DrawAt(0.95), 9);
    EXPECT_EQ(node->GetCurrentFrameIndex(), 9);
}

TEST_F(AnimatedObjectTest, AStartInTheFutureShowsTheFirstFrame)
{
    Play("walk", 1.0f, 0, -1, 2.0);
    // The elapsed time is -1.5 s here, which must give frame 0 and not a negative index.
    EXPECT_EQ(DrawAt(0.5), 0);
}

TEST_F(AnimatedObjectTest, AtDoubleSpeedTheWrapComesHalfASecondAfterTheStart)
{
    Play("walk", 2.0f);
    // The clock is scaled by the speed before the frame is chosen: 0.475 s becomes 0.95 s, frame
    // 9. At 0.56 s it is 1.12 s, which wraps to 0.12 s, frame 1, and counts one loop.
    EXPECT_EQ(DrawAt(0.475), 9);
    EXPECT_EQ(node->GetLoopCount(), 0);
    EXPECT_EQ(DrawAt(0.56), 1);
    EXPECT_EQ(node->GetLoopCount(), 1);
    EXPECT_EQ(DrawAt(1.001), 0) << "t = 2.002 wraps to 0.002";
    EXPECT_EQ(node->GetLoopCount(), 2);
}

TEST_F(AnimatedObjectTest, LoopLimitOneStopsAtTheFirstWrapAndKeepsTheFrameBeforeTheLast)
{
    Play("walk", 1.0f, 1);
    EXPECT_EQ(DrawAt(0.55), 5);
    EXPECT_TRUE(Events().empty());
    // 1.05 s wraps to frame 0, which is below frame 5 and completes the only pass allowed. The
    // node then holds frame 10 - 2 = 8, not the wrapped frame.
    EXPECT_EQ(DrawAt(1.05), 8) << "the fill that stops writes the frame before the last";
    EXPECT_TRUE(node->IsStopped());
    EXPECT_EQ(node->GetAnimationName(), "");
    EXPECT_EQ(Events(), std::vector<std::string>{"animation_stopped:" + Id()});
    EXPECT_EQ(weapon.calls, std::vector<std::string>{"end"});

    // A stopped node goes on drawing its held frame, but the event and the weapon callback are not
    // repeated.
    EXPECT_EQ(DrawAt(1.55), 8);
    EXPECT_EQ(DrawAt(2.05), 8);
    EXPECT_TRUE(Events().empty()) << "stopped once";
    EXPECT_EQ(weapon.calls.size(), 1u);
}

TEST_F(AnimatedObjectTest, TheReportFrameReportsOncePerPass)
{
    Play("walk", 1.0f, 0, 5);
    EXPECT_EQ(DrawAt(0.45), 4);
    EXPECT_TRUE(Events().empty());
    // Frame 5 is never drawn in this pass: the step from 4 to 6 passes over it and still reports.
    // Testing for equality alone would lose reports at low frame rates.
    EXPECT_EQ(DrawAt(0.62), 6);
    EXPECT_EQ(Events(), std::vector<std::string>{"animation_report:" + Id()});
    EXPECT_EQ(DrawAt(0.75), 7);
    EXPECT_EQ(DrawAt(0.95), 9);
    EXPECT_TRUE(Events().empty()) << "once per pass";
    // Going back from frame 9 to frame 1 starts a new pass and allows the next report.
    EXPECT_EQ(DrawAt(1.15), 1);
    EXPECT_EQ(DrawAt(1.55), 5);
    EXPECT_EQ(Events(), std::vector<std::string>{"animation_report:" + Id()}) << "the next pass";
    // The weapon gets one Update for each report, not one for each draw.
    EXPECT_EQ(weapon.calls, (std::vector<std::string>{"update", "update"}));
}

TEST_F(AnimatedObjectTest, TheEventsNameTheTargetByItsHandle)
{
    Play("walk", 1.0f, 0, 0);
    // Report frame 0 counts as reached on the very first draw.
    DrawAt(0.0);
    const std::vector<std::string> events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], "animation_report:" + std::to_string(HandleOf(&receiver)));
    EXPECT_EQ(ObjectOfHandle(HandleOf(&receiver)), &receiver);
}

TEST_F(AnimatedObjectTest, TheCountsPromiseTheFrameTheFillWritesEvenIfTheClockMovesBetween)
{
    Play("walk");
    g_TotalTime = 0.15;
    ++g_FrameCounter;
    const int vertexCount = node->GetVertexCount();
    // 0.15 s chooses frame 1, which has four vertices. The caller reserves space from this number,
    // so a fill that followed the later clock would write twelve vertices into that space.
    ASSERT_EQ(vertexCount, 4);
    g_TotalTime = 0.95; // frame 9 has 12 vertices
    vertices.assign(static_cast<std::size_t>(vertexCount) + 1, CPRenderVertex{});
    indices.assign(4, kSentinelIndex);
    node->Fill(vertices.data(), indices.data(), 0, 0);
    EXPECT_EQ(vertices[0].position.x, 101.0f);
    EXPECT_EQ(vertices.back().position.x, 0.0f) << "nothing written past the promised four";
}

TEST_F(AnimatedObjectTest, APlayStartedBetweenCountsAndFillKeepsThePromiseAndItsOwnState)
{
    Play("walk", 1.0f, 1);
    DrawAt(0.85);
    g_TotalTime = 1.05; // would stop the old play
    ++g_FrameCounter;
    // The counts have already chosen the outcome of the stop, frame 8 with 11 vertices, but the
    // stop itself is left to the fill.
    ASSERT_EQ(node->GetVertexCount(), 11);
    Play("walk", 1.0f, 0, -1, 1.0);
    vertices.assign(12, CPRenderVertex{});
    indices.assign(4, kSentinelIndex);
    // The fill has to keep to the 11 vertices promised for the old play without applying that
    // play's stop to the new one.
    node->Fill(vertices.data(), indices.data(), 0, 0);
    EXPECT_FALSE(node->IsStopped()) << "the new play is left as it started";
    EXPECT_TRUE(Events().empty());
    // The new play started at 1.0, so 0.25 s have passed, which is frame 2; a stopped node would
    // show 8.
    EXPECT_EQ(DrawAt(1.25), 2);
}

TEST_F(AnimatedObjectTest, AnAnimationWithOneFrameOrNoLengthNeverReadsOutside)
{
    node->AddAnimation("still", MakeAnimation("still", 1, 0.1f));
    node->AddAnimation("flat", MakeAnimation("flat", 3, 0.0f));
    node->AddAnimation("empty", MakeAnimation("empty", 0, 0.1f));

    Play("still", 1.0f, 1);
    EXPECT_EQ(DrawAt(0.05), 0);
    EXPECT_EQ(DrawAt(7.77), 0);
    // A pass ends only when the frame index drops, and with a single frame it stays at 0, so even
    // a limit of one never stops this play.
    EXPECT_FALSE(node->IsStopped()) << "one frame never goes back";

    // Without a frame time the total length is zero as well, so neither can be used as a divisor.
    Play("flat");
    EXPECT_EQ(DrawAt(5.0), 0) << "no frame time: frame 0";

    Play("empty");
    EXPECT_EQ(DrawAt(1.0), -1);
}

TEST_F(AnimatedObjectTest, TwoFramesStopOnTheFirstFrame)
{
    node->AddAnimation("pair", MakeAnimation("pair", 2, 0.5f));
    Play("pair", 1.0f, 1);
    EXPECT_EQ(DrawAt(0.6), 1);
    // 1.1 s wraps to frame 0, below frame 1, and the frame held after the stop is 2 - 2 = 0.
    EXPECT_EQ(DrawAt(1.1), 0);
    EXPECT_TRUE(node->IsStopped());
}

TEST_F(AnimatedObjectTest, AnUndefinedOrHugeSpeedStillChoosesAFrame)
{
    // Converting NaN or a value beyond the range of int to an int is undefined in C++, so such
    // speeds must be dealt with before the frame index is formed.
    Play("walk", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(DrawAt(0.5), 0);
    Play("walk", 1e30f);
    // Which frame comes out depends on rounding at this size, so the test only asks that one is
    // drawn.
    EXPECT_GE(DrawAt(0.5), 0);
    Play("walk", -3.0f);
    EXPECT_EQ(DrawAt(0.5), 0);
}

TEST_F(AnimatedObjectTest, AnUnknownNameChangesNothing)
{
    Play("walk");
    DrawAt(0.35);
    Play("run");
    EXPECT_EQ(node->GetAnimationName(), "walk");
    EXPECT_FALSE(node->HasAnimation("run"));
    EXPECT_TRUE(node->HasAnimation("walk"));
}

TEST_F(AnimatedObjectTest, PlayRestartsTheEffectsAndTakesTheReportObjectAsTarget)
{
    node->AddVertexEffect(std::make_unique<CPFadeEffect>(255.0f));
    CPGameObject* reporter = MakeOwner(0, 0, 0, "reporter");
    // The effect takes 255 per second from an opaque start, so half a second leaves 127.5, stored
    // as 127 in the top byte of diffuse. Without a restart, the second play would draw with an
    // alpha of 0.
    g_FrameTime = 0.5f;
    Play("walk");
    DrawAt(0.1);
    EXPECT_EQ(vertices[0].diffuse >> 24, 127u);

    CPAnimationRequest request;
    request.name = "walk";
    request.reportObject = reporter;
    node->PlayAnimation(request, 0.0);
    EXPECT_EQ(node->GetTarget(), reporter);
    DrawAt(0.1);
    EXPECT_EQ(vertices[0].diffuse >> 24, 127u) << "restarted from opaque";
}

TEST_F(AnimatedObjectTest, StartAnimationOnTheGameObjectPlaysOnItsNode)
{
    CPAnimationRequest request;
    request.name = "walk";
    request.startOffset = 1.0f;
    g_TotalTime = 3.0;
    owner->StartAnimation(request, false);
    EXPECT_EQ(node->GetAnimationName(), "walk");
    // The offset is added to the current clock: 3.0 + 1.0.
    EXPECT_EQ(node->GetStartTime(), 4.0);
}

TEST_F(AnimatedObjectTest, AMirroringMatrixReversesTheWinding)
{
    // Scaling one axis by -1 gives a negative determinant, the sign of a mirroring matrix, while a
    // plain rotation has a determinant of 1.
    D3DXMATRIX mirror;
    D3DXMatrixScaling(&mirror, -1, 1, 1);
    EXPECT_LT(UpperDeterminant(mirror), 0.0f);
    D3DXMATRIX turn;
    D3DXMatrixRotationZ(&turn, 2.0f);
    EXPECT_GT(UpperDeterminant(turn), 0.0f);

    const CPRenderIndex source[] = {0, 1, 2, 3, 4, 5, 6, 7};
    CPRenderIndex written[8] = {};
    // With the base of 10 and mirroring on, the last two indices of each full triangle change
    // places: 0, 1, 2 becomes 10, 12, 11. Indices 6 and 7 form no triangle and only get the base
    // added.
    WriteTriangleIndices(source, 8, 10, true, written);
    const CPRenderIndex mirrored[] = {10, 12, 11, 13, 15, 14, 16, 17};
    EXPECT_TRUE(std::equal(std::begin(written), std::end(written), std::begin(mirrored)))
        << "an unfinished last triangle is written as it is";
    WriteTriangleIndices(source, 3, 10, false, written);
    EXPECT_EQ(written[1], 11);
}

TEST_F(AnimatedObjectTest, ACopyPlaysTheSameStateAtItsNewOwner)
{
    Play("walk", 1.0f, 2, 5);
    // Drawing before the copy gives the node a current frame, 3, that the copy has to take over.
    DrawAt(0.35);
    node->AddVertexEffect(std::make_unique<CPFadeEffect>(0.0f));
    auto* material = new CPMaterial;
    node->SetMaterial(material);

    CPGameObject* other = MakeOwner(-100, 0, 0, "other");
    // The returned reference keeps the copy alive while the plain pointer below is used.
    CPRefPtrT<CPRenderNode> made = node->CopyFor(other);
    auto* copy = dynamic_cast<CPAnimatedObject*>(made.Get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetOwner(), other);
    EXPECT_EQ(copy->GetAnimationName(), "walk");
    EXPECT_EQ(copy->GetLoopLimit(), 2);
    EXPECT_EQ(copy->GetReportFrame(), 5);
    EXPECT_EQ(copy->GetCurrentFrameIndex(), 3);
    EXPECT_EQ(copy->GetTarget(), &receiver);
    // The material is shared between node and copy, but each has its own effect objects, so the
    // fade of one does not advance the other.
    EXPECT_EQ(copy->GetMaterial().Get(), material);
    ASSERT_EQ(copy->GetEffects().size(), 1u);
    EXPECT_NE(copy->GetEffects()[0].get(), node->GetEffects()[0].get());
    EXPECT_TRUE(copy->HasAnimation("walk"));

    g_TotalTime = 0.45;
    ++g_FrameCounter;
    std::vector<CPRenderVertex> written(static_cast<std::size_t>(copy->GetVertexCount()));
    std::vector<CPRenderIndex> writtenIndices(static_cast<std::size_t>(copy->GetIndexCount()));
    copy->Fill(written.data(), writtenIndices.data(), 0, 0);
    // 0.45 s is frame 4 with x = 4, and the new owner adds -100.
    EXPECT_EQ(written[0].position.x, -96.0f) << "frame 4 at the copy's owner";
}

TEST_F(AnimatedObjectTest, AnEndedOwnerTargetOrAnimationIsLeftAlone)
{
    Play("walk", 1.0f, 1, 2);
    DrawAt(0.35);
    // Empties the queue of the report for frame 2, so that the check below sees only what the stop
    // sends.
    Events();

    auto* lost = new CPScriptTask;
    node->SetTarget(lost);
    // The target is gone before the stop is due. The play still ends on frame 8, but its event has
    // nowhere to go and must not reach the earlier receiver.
    delete lost;
    EXPECT_EQ(DrawAt(1.05), 8);
    EXPECT_TRUE(Events().empty());

    delete owner;
    // The node outlives its owner and sees a null pointer from then on; without an owner to place
    // it, nothing is drawn.
    EXPECT_EQ(node->GetOwner(), nullptr);
    EXPECT_EQ(DrawAt(1.2), -1);

    CPGameObject* another = MakeOwner(0, 0, 0, "another");
    // With an owner again, the -1 below can only come from the deleted animation.
    node->SetOwner(another);
    delete walk;
    EXPECT_FALSE(node->HasAnimation("walk"));
    EXPECT_EQ(DrawAt(1.3), -1);
    EXPECT_EQ(node->GetCurrentFrameIndex(), -1);
}
