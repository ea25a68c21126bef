/*
 * Steps a CPPartAnimation by hand and checks how it moves its target between key matrices, when a
 * pass ends and what it reports. Each test sets keys, calls Step, which lends the global frame
 * time to one Update, and then looks at the key index, the time and the target's position. Ends
 * counts the "animation_end" commands that reached the receiver since the last count. The keys lie
 * 10 units apart on x, so a position can be read as key index plus fraction.
 */
#include "core/PPartAnimation.h"
#include "core/PScriptTask.h"
#include "tests/render/NodeTestObjects.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace
{
D3DXMATRIX Translation(float x)
{
    D3DXMATRIX matrix;
    D3DXMatrixTranslation(&matrix, x, 0.0f, 0.0f);
    return matrix;
}

// Key matrices moving along x: key i at x = 10 * i.
std::vector<D3DXMATRIX> Keys(int count)
{
    std::vector<D3DXMATRIX> keys;
    for (int i = 0; i < count; ++i)
        keys.push_back(Translation(10.0f * static_cast<float>(i)));
    return keys;
}

// Sets up a "door" as target, a task that receives its commands and an animation without keys
// bound to the door.
class PartAnimationTest : public NodeTest
{
protected:
    void SetUp() override
    {
        // Comes first, because it starts the tracking by which NodeTest later deletes the objects
        // made below.
        NodeTest::SetUp();
        target = MakeOwner(0, 0, 0, "door");
        m_runtime.TaskList().AddTask(&receiver);
        target->SetReceiver(&receiver);
        Ends(); // "add_object" and the like, if any
        animation = new CPPartAnimation;
        animation->SetTarget(target);
    }

    // The frame time goes back to zero afterwards, so nothing else in the test moves on by it.
    void Step(float seconds)
    {
        g_FrameTime = seconds;
        animation->Update();
        g_FrameTime = 0.0f;
    }

    // How many "animation_end" the receiver got since the last call.
    int Ends()
    {
        // Takes the commands out of the queue, so a second call right after gives 0. Commands with
        // other names are dropped uncounted.
        int ends = 0;
        while (receiver.SetNextCommand())
            ends += receiver.GetCurrentCommand()->GetName() == "animation_end" ? 1 : 0;
        return ends;
    }

    CPScriptTask receiver;
    CPGameObject* target = nullptr;
    CPPartAnimation* animation = nullptr;
};
} // namespace

TEST_F(PartAnimationTest, IsAnIdleTaskOfKey5000)
{
    CPPartAnimation fresh;
    EXPECT_EQ(fresh.GetTypeName(), "CPPartAnimation");
    EXPECT_EQ(fresh.GetKey(), 5000);
    EXPECT_EQ(fresh.GetTag(), 1);
    EXPECT_FALSE(fresh.IsActive());
    EXPECT_FALSE(fresh.IsFinished());
    EXPECT_FALSE(fresh.IsLooping());
    // Clone leaves the reference unset: a part animation is not copied this way but through
    // CopyFrom or CopyFor.
    CPRefPtr clone;
    fresh.Clone(clone);
    EXPECT_FALSE(clone.IsSet());
}

TEST_F(PartAnimationTest, MovesTheTargetAlongTheBlendOfTheTwoKeys)
{
    animation->SetKeys(Keys(4), {1.0f, 1.0f, 1.0f, 1.0f});
    // A quarter of the way from key 0 to key 1 is x = 2.5. The next step makes the time 1.25,
    // which is key 1 plus a quarter, or 12.5.
    Step(0.25f);
    EXPECT_FLOAT_EQ(target->GetPosition().x, 2.5f);
    EXPECT_FLOAT_EQ(target->GetWorldMatrix()._41, 2.5f) << "the transforms were refreshed";
    Step(1.0f);
    EXPECT_EQ(animation->GetKeyIndex(), 1);
    EXPECT_FLOAT_EQ(target->GetPosition().x, 12.5f);
}

// With four key times of one second a pass ends when the index reaches 2, so it lasts 2 seconds
// and not 4. Stepping by 1.5 and 1.0 gives 2.5: one end is reported and 0.5 is left over in key 0,
// which is x = 5.
TEST_F(PartAnimationTest, ALoopingAnimationWithFourKeyTimesWrapsWhenTheIndexReachesTwo)
{
    animation->SetKeys(Keys(4), {1.0f, 1.0f, 1.0f, 1.0f});
    animation->SetLoop(true);
    Step(1.5f);
    EXPECT_EQ(animation->GetKeyIndex(), 1);
    EXPECT_EQ(Ends(), 0);
    Step(1.0f);
    EXPECT_EQ(animation->GetKeyIndex(), 0);
    EXPECT_FLOAT_EQ(animation->GetTime(), 0.5f);
    EXPECT_EQ(Ends(), 1);
    EXPECT_FALSE(animation->IsFinished());
    EXPECT_FLOAT_EQ(target->GetPosition().x, 5.0f);
}

TEST_F(PartAnimationTest, AnAnimationThatDoesNotLoopFinishesAtItsLastStep)
{
    m_runtime.TaskList().AddTask(animation);
    animation->SetKeys(Keys(4), {1.0f, 1.0f, 1.0f, 1.0f});
    // The step goes half a second past the end of the pass at 2. Without looping the rest is
    // dropped, and the target stays at key 2, x = 20.
    Step(2.5f);
    EXPECT_EQ(Ends(), 1);
    EXPECT_TRUE(animation->IsFinished());
    EXPECT_FLOAT_EQ(target->GetPosition().x, 20.0f) << "left at the pass's last key";
    Step(5.0f);
    EXPECT_EQ(Ends(), 0) << "stepping stopped";
}

TEST_F(PartAnimationTest, ALongFrameSkipsWholePassesWithOneEnd)
{
    animation->SetKeys(Keys(4), {1.0f, 1.0f, 1.0f, 1.0f});
    animation->SetLoop(true);
    // 1000.25 seconds are 500 passes of 2 seconds and a rest of 0.25. The rest is kept, but one
    // update reports a single end however many passes it covers.
    Step(1000.25f);
    EXPECT_EQ(Ends(), 1);
    EXPECT_EQ(animation->GetKeyIndex(), 0);
    EXPECT_FLOAT_EQ(animation->GetTime(), 0.25f);
}

// Keys without duration use up no time, so a loop that runs until the frame time is spent would
// never finish. Each update therefore ends one pass at most.
TEST_F(PartAnimationTest, ZeroKeyTimesEndThePassOncePerUpdate)
{
    animation->SetKeys(Keys(4), {0.0f, 0.0f, 0.0f, 0.0f});
    animation->SetLoop(true);
    Step(0.1f);
    EXPECT_EQ(Ends(), 1);
    Step(0.1f);
    EXPECT_EQ(Ends(), 1);

    // Negative and undefined key times are stored as 0, so stepping never meets them.
    animation->SetKeys(Keys(4), {-1.0f, std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f});
    EXPECT_EQ(animation->GetKeyTimes()[0], 0.0f);
    EXPECT_EQ(animation->GetKeyTimes()[1], 0.0f);
    Step(0.1f);
    EXPECT_EQ(Ends(), 1);
}

// Up to three keys are fewer than a normal pass needs. Short, medium and long steps must keep the
// index on an existing key, or at 0 when there are none.
TEST_F(PartAnimationTest, FewKeysNeverStepOutside)
{
    animation->SetLoop(true);
    for (int count : {0, 1, 2, 3})
    {
        animation->SetKeys(Keys(count), std::vector<float>(static_cast<std::size_t>(count), 0.5f));
        Step(0.25f);
        Step(0.5f);
        Step(7.0f);
        EXPECT_LE(animation->GetKeyIndex(), std::max(count - 1, 0)) << count << " keys";
    }
    EXPECT_GT(Ends(), 0);

    // The number of matrices limits the stepping, not the number of times: with one matrix the
    // index stays at 0 although five times are given.
    animation->SetKeys(Keys(1), {1.0f, 1.0f, 1.0f, 1.0f, 1.0f}); // fewer matrices than times
    Step(3.5f);
    EXPECT_EQ(animation->GetKeyIndex(), 0);
    EXPECT_FLOAT_EQ(target->GetPosition().x, 0.0f);
}

TEST_F(PartAnimationTest, AnUndefinedFrameTimeStartsTheStepAgain)
{
    animation->SetKeys(Keys(4), {1.0f, 1.0f, 1.0f, 1.0f});
    // An undefined frame time added to the time would leave it undefined for good, so the time
    // starts again at 0.
    Step(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(animation->GetTime(), 0.0f);
    EXPECT_FLOAT_EQ(target->GetPosition().x, 0.0f);
}

// CopyFrom leaves the copy without a target, so two animations do not move the same object by
// accident. CopyFor makes a copy that is bound to the object it is given.
TEST_F(PartAnimationTest, CopiesTakeTheKeysAndTheLoopFlagButNotTheTarget)
{
    animation->SetKeys(Keys(3), {1.0f, 2.0f, 3.0f});
    animation->SetLoop(true);
    CPPartAnimation copy;
    copy.CopyFrom(*animation);
    EXPECT_EQ(copy.GetKeyTimes(), animation->GetKeyTimes());
    EXPECT_EQ(copy.GetKeyMatrices().size(), 3u);
    EXPECT_TRUE(copy.IsLooping());
    EXPECT_EQ(copy.GetTarget(), nullptr);

    CPGameObject* other = MakeOwner(0, 0, 0, "other");
    CPRefPtrT<CPPartAnimation> made = animation->CopyFor(other);
    EXPECT_EQ(made->GetTarget(), other);
    EXPECT_EQ(made->GetKeyTimes(), animation->GetKeyTimes());
}

// Copying a game object copies its animations as well and binds them to the copy. If they were
// shared, the copy's door would move the original.
TEST_F(PartAnimationTest, ACopiedGameObjectStepsItsOwnPart)
{
    animation->SetKeys(Keys(4), {1.0f, 1.0f, 1.0f, 1.0f});
    target->AddAnimation("open", animation);
    auto* copy = new CPGameObject("door");
    copy->CopyFrom(target);
    CPRefPtrT<CPPartAnimation> copied = copy->GetAnimation("open");
    ASSERT_TRUE(copied.IsSet());
    EXPECT_NE(copied.Get(), animation);
    EXPECT_EQ(copied->GetTarget(), copy);
}

TEST_F(PartAnimationTest, AnEndedTargetIsLeftAlone)
{
    animation->SetKeys(Keys(4), {1.0f, 1.0f, 1.0f, 1.0f});
    // The animation outlives its target here. It must see the target as gone, and then neither
    // steps nor reports, even for a step of 10 seconds.
    delete target;
    EXPECT_EQ(animation->GetTarget(), nullptr);
    Step(10.0f);
    EXPECT_EQ(animation->GetKeyIndex(), 0);
    EXPECT_EQ(Ends(), 0);
}
