/*
 * Drives an effect pool through its life cycle, mostly with recording shots, and checks which
 * instance runs, which waits and what gets reported. A prototype is added under a name, Play moves
 * an idle instance or a fresh clone of the prototype into the active list, and Update advances the
 * active shots and puts finished ones back under their name. The prototype stays in its name's
 * list, so the list sizes expected here count it too. A recording shot's life is counted in
 * passes, so the number of Update calls decides when it becomes idle.
 */
#include "weapons/PEffectPool.h"

#include "core/FrameLoop.h"
#include "core/Globals.h"
#include "core/PLog.h"
#include "core/PTaskList.h"
#include "tests/support/ScopedRuntime.h"
#include "tests/weapons/ShotFakes.h"
#include "weapons/PEffectPoolTask.h"
#include "weapons/PExplosionShot.h"
#include "weapons/PProjectileShot.h"
#include "weapons/PRocketShot.h"
#include "weapons/PVisualShot.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
const D3DXVECTOR3 kPlace(1.0f, 2.0f, 3.0f);
const D3DXVECTOR3 kUp(0.0f, 0.0f, 1.0f);

// Callers pass the name inside its quotation marks, so a report on an effect whose longer name
// merely contains it is not counted.
std::size_t ReportsMentioning(const std::string& text)
{
    const auto& reports = GetLog().Reports();
    return static_cast<std::size_t>(
        std::count_if(reports.begin(), reports.end(),
                      [&text](const CPLogReport& report)
                      { return report.text.find(text) != std::string::npos; }));
}

class EffectPoolTest : public testing::Test
{
protected:
    // The log outlives a test, so it is emptied on both sides: older reports would spoil the
    // counts here, and reports provoked here would reach later tests.
    EffectPoolTest() { GetLog().ClearReports(); }
    ~EffectPoolTest() override { GetLog().ClearReports(); }

    RecordingShot* AddPrototype(const std::string& name, int lifeFrames, bool clones = true)
    {
        auto* prototype = new RecordingShot(name, lifeFrames, clones);
        EXPECT_TRUE(pool.AddPrototype(prototype));
        return prototype;
    }
    void Play(const std::string& name, float value = -1.0f)
    {
        pool.Play(name, kPlace, kUp, value, {}, nullptr);
    }
    // The cast is unchecked: the index must be below the number of active shots, and the shot
    // there must be a RecordingShot or derive from it. Tests that play registered kinds read
    // GetActive directly.
    RecordingShot* Active(std::size_t index) const
    {
        auto it = pool.GetActive().begin();
        std::advance(it, static_cast<std::ptrdiff_t>(index));
        return static_cast<RecordingShot*>(it->Get());
    }

    CPEffectPool pool;
};

TEST_F(EffectPoolTest, PlayClonesThePrototypeAndNeverStartsIt)
{
    RecordingShot* prototype = AddPrototype("spark", 3);
    Play("spark", 4.0f);
    Play("spark", 5.0f);

    ASSERT_EQ(pool.GetActive().size(), 2u);
    EXPECT_NE(Active(0), prototype);
    EXPECT_NE(Active(1), prototype);
    EXPECT_NE(Active(0), Active(1));
    EXPECT_TRUE(prototype->starts.empty());
    ASSERT_EQ(Active(0)->starts.size(), 1u);
    EXPECT_EQ(Active(0)->starts[0].value, 4.0f);
    EXPECT_EQ(Active(1)->starts[0].value, 5.0f);
    const auto* list = pool.FindList("spark");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ(list->front().Get(), prototype);
}

// After the pass the list holds the prototype, first and second, in that order. Play takes from
// the back, so second runs again and the prototype and first remain. Taking from the front would
// start the prototype itself.
TEST_F(EffectPoolTest, PlayReusesTheLastIdleInstanceFirst)
{
    AddPrototype("spark", 1);
    Play("spark");
    Play("spark");
    RecordingShot* first = Active(0);
    RecordingShot* second = Active(1);
    pool.Update(0.1f);
    ASSERT_TRUE(pool.GetActive().empty());
    ASSERT_EQ(pool.FindList("spark")->size(), 3u);

    Play("spark");
    ASSERT_EQ(pool.GetActive().size(), 1u);
    EXPECT_EQ(Active(0), second);
    ASSERT_EQ(pool.FindList("spark")->size(), 2u);
    EXPECT_EQ((*pool.FindList("spark"))[1].Get(), first);
}

// The long shot starts first, so the short one is removed from behind a shot that keeps running.
// After three passes the long one is idle too, and its list holds two: prototype and instance.
TEST_F(EffectPoolTest, FinishedInstancesReturnInStartOrderAndRunningOnesStay)
{
    AddPrototype("short", 1);
    AddPrototype("long", 3);
    Play("long");
    Play("short");
    pool.Update(0.1f);
    ASSERT_EQ(pool.GetActive().size(), 1u);
    EXPECT_EQ(Active(0)->GetName(), "long");
    EXPECT_EQ(pool.CountActive("long"), 1u);
    EXPECT_EQ(pool.CountActive("short"), 0u);
    pool.Update(0.1f);
    pool.Update(0.1f);
    EXPECT_TRUE(pool.GetActive().empty());
    EXPECT_EQ(pool.FindList("long")->size(), 2u);
}

// A missing name is not an error: Play leaves an empty list under it and logs nothing.
TEST_F(EffectPoolTest, UnknownNameAddsAnEmptyEntryAndStartsNothing)
{
    Play("nothing");
    EXPECT_TRUE(pool.GetActive().empty());
    ASSERT_TRUE(pool.HasName("nothing"));
    EXPECT_TRUE(pool.FindList("nothing")->empty());
    EXPECT_TRUE(GetLog().Reports().empty());
}

// Five failed plays give one report, so an effect played each frame cannot flood the log.
TEST_F(EffectPoolTest, PrototypeWithoutCloneStartsNothingAndIsReportedOnce)
{
    RecordingShot* prototype = AddPrototype("broken", 2, false);
    for (int k = 0; k < 5; ++k)
        Play("broken");
    EXPECT_TRUE(pool.GetActive().empty());
    EXPECT_TRUE(prototype->starts.empty());
    EXPECT_EQ(ReportsMentioning("\"broken\""), 1u);
}

TEST_F(EffectPoolTest, AtTheCapANameStartsNothingMoreUntilInstancesFinish)
{
    AddPrototype("tracer", 2);
    AddPrototype("other", 2);
    // Ten plays more than the cap are dropped with a single report. The cap counts per name, so
    // the other effect still starts while this one is full.
    for (std::size_t k = 0; k < CPEffectPool::kMaxLiveInstances + 10; ++k)
        Play("tracer");
    Play("other");
    EXPECT_EQ(pool.CountActive("tracer"), CPEffectPool::kMaxLiveInstances);
    EXPECT_EQ(pool.CountActive("other"), 1u);
    EXPECT_EQ(ReportsMentioning("\"tracer\""), 1u);

    pool.Update(0.1f);
    pool.Update(0.1f);
    // Two passes end all the tracers, leaving the cap plus the prototype in the list. This play
    // takes one idle instance out instead of cloning, which brings the list back to exactly the
    // cap.
    Play("tracer");
    EXPECT_EQ(pool.CountActive("tracer"), 1u);
    // Idle instances never outnumber the most that ran at once.
    EXPECT_EQ(pool.FindList("tracer")->size(), CPEffectPool::kMaxLiveInstances);
}

// The clone of the old prototype is still running when the new one takes the name. When it
// finishes it must be dropped: put back in the list, it would be reused and play the old effect.
TEST_F(EffectPoolTest, ReplacingAPrototypeRetiresRunningInstancesOfTheOldOne)
{
    AddPrototype("spark", 1);
    Play("spark");
    RecordingShot* replacement = AddPrototype("spark", 1);
    pool.Update(0.1f);
    ASSERT_EQ(pool.FindList("spark")->size(), 1u);
    EXPECT_EQ(pool.FindList("spark")->front().Get(), replacement);
}

TEST_F(EffectPoolTest, RegisterMakesTheKindNamedFirstAndRefusesBadLists)
{
    struct Case
    {
        std::vector<std::string> parameters;
        bool accepted;
        std::string type;
    };
    // The first word picks the kind and the rest must suit it. Numbers have to be finite, within
    // range and readable to their last character, so "1x" fails as a whole instead of passing as
    // 1, and "1e30" fails although it is finite.
    const Case cases[] = {
        {{"projectile", "100", "50", "4", "sparks", "none", "world", "none"},
         true,
         "CPProjectileShot"},
        {{"rocket", "17", "50", "30", "boom", "none", "world", "9.8", "none"},
         true,
         "CPRocketShot"},
        {{"explosion", "5", "25", "100", "none", "1", "none"}, true, "CPExplosionShot"},
        {{"visual", "blood1", "1", "2", "none"}, true, "CPVisualShot"},
        {{"laser", "1", "2", "3", "none"}, false, ""},
        {{}, false, ""},
        {{"projectile", "100", "50"}, false, ""},
        {{"projectile", "nan", "50", "4", "sparks", "none", "world", "none"}, false, ""},
        {{"projectile", "100", "inf", "4", "sparks", "none", "world", "none"}, false, ""},
        {{"projectile", "-5", "50", "4", "sparks", "none", "world", "none"}, false, ""},
        {{"projectile", "100", "50", "4", "sparks", "none", "sideways", "none"}, false, ""},
        {{"projectile", "1e30", "50", "4", "sparks", "none", "world", "none"}, false, ""},
        {{"explosion", "0", "25", "100", "none", "1", "none"}, false, ""},
        {{"visual", "blood1", "0", "2", "none"}, false, ""},
        {{"visual", "blood1", "1x", "2", "none"}, false, ""},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        const std::string name = "effect" + std::to_string(index++);
        EXPECT_EQ(pool.Register(name, c.parameters), c.accepted) << name;
        const auto* list = pool.FindList(name);
        if (!c.accepted)
        {
            // A refused registration leaves no entry at all, unlike playing an unknown name, which
            // leaves an empty one.
            EXPECT_EQ(list, nullptr) << name;
            continue;
        }
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->size(), 1u);
        EXPECT_EQ(list->front()->GetTypeName(), c.type + " - " + name);
    }
}

TEST_F(EffectPoolTest, TheFrameTaskRunsThePoolPassWithTheFrameTime)
{
    ScopedRuntime runtime;
    CPEffectPool* previous = g_EffectPool;
    // The task is given no pool, so the global has to point at this one before the first frame,
    // and is put back because the fixture's pool ends with the test.
    g_EffectPool = &pool;
    ASSERT_TRUE(pool.Register("glow", {"visual", "none", "0.5", "0", "none"}));
    CPRefPtrT<CPEffectPoolTask> task = new CPEffectPoolTask;
    EXPECT_EQ(task->GetKey(), CPEffectPoolTask::kKey);
    ASSERT_TRUE(runtime.TaskList().AddTask(task.Get()));

    Play("glow");
    int frames = 0;
    while (!pool.GetActive().empty() && frames < 100)
    {
        RunFrame(0.1f);
        ++frames;
    }
    // 0.5 s of life at 0.1 s per frame: gone after the fifth frame.
    EXPECT_EQ(frames, 5);
    g_EffectPool = previous;
    CPEffectPoolTask* raw = task.Get();
    task = nullptr;
    delete raw;
}

TEST_F(EffectPoolTest, AShotStartedDuringThePassRunsFromTheNextPass)
{
    struct Spawner : RecordingShot
    {
        Spawner(CPEffectPool& pool) : RecordingShot("spawner", 1), pool(pool) {}
        // The pool runs clones, so without this override the running copy would be a plain
        // RecordingShot that never plays the child.
        void Clone(CPRefPtrT<CPShot>& copy) const override { copy = new Spawner(pool); }
        void Advance(float seconds) override
        {
            // The child is added to the active list while the pool is still walking it. It lives
            // for one pass, so finding it active after the first Update proves that this pass did
            // not advance it.
            RecordingShot::Advance(seconds);
            pool.Play("child", kPlace, kUp, -1.0f, {}, nullptr);
        }
        CPEffectPool& pool;
    };
    ASSERT_TRUE(pool.AddPrototype(new Spawner(pool)));
    AddPrototype("child", 1);
    Play("spawner");
    pool.Update(0.1f);
    ASSERT_EQ(pool.GetActive().size(), 1u);
    EXPECT_EQ(Active(0)->GetName(), "child");
    pool.Update(0.1f);
    EXPECT_TRUE(pool.GetActive().empty());
}
} // namespace
