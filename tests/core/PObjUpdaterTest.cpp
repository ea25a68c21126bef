/*
 * Checks a task that calls one chosen member function of a target object each time it is updated.
 * The updater takes no counted reference, so the target may be destroyed first; the next update
 * then notices the loss, calls nothing and marks the task finished, and the task list can drop it.
 * An updater that was never given a target also calls nothing but stays unfinished.
 */
#include "core/PObjUpdater.h"
#include "core/PTaskList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <string>

namespace
{

// The two members change separate counters by different amounts, so a call to the wrong one shows.
class Ticker : public CPObject
{
public:
    unsigned int GetInstanceSize() const override { return sizeof(Ticker); }
    std::string GetTypeName() const override { return "Ticker"; }
    void Tick() { ++ticks; }
    void Tock() { tocks += 10; }
    int ticks = 0;
    int tocks = 0;
};

// Counts the Count calls made on any address, so that a call reaching an object
// of another kind shows as well.
class CallCounter : public CPObject
{
public:
    unsigned int GetInstanceSize() const override { return sizeof(CallCounter); }
    std::string GetTypeName() const override { return "CallCounter"; }
    void Count() { ++calls; }
    // Static, so the count can be read whatever object now occupies the old address.
    static inline int calls = 0;
};

} // namespace

TEST(CPObjUpdater, DescribesItself)
{
    CPObjUpdater updater;
    EXPECT_EQ(updater.GetTypeName(), "CPObjUpdater");
    EXPECT_EQ(updater.GetInstanceSize(), sizeof(CPObjUpdater));
    EXPECT_EQ(updater.GetTag(), 0);
    EXPECT_EQ(updater.GetKey(), 5000);
    updater.SetTag(-4);
    EXPECT_EQ(updater.GetTag(), -4);
}

TEST(CPObjUpdater, CallsTheChosenMemberOfItsTarget)
{
    Ticker target;
    CPObjUpdater updater;
    updater.SetTarget(&target, &Ticker::Tick);
    updater.Update();
    updater.Update();
    EXPECT_EQ(target.ticks, 2);
    EXPECT_EQ(target.tocks, 0);
    EXPECT_EQ(updater.GetTarget(), &target);

    // Setting the target again replaces the member to call; Tick is not called any more.
    updater.SetTarget(&target, &Ticker::Tock);
    updater.Update();
    EXPECT_EQ(target.ticks, 2);
    EXPECT_EQ(target.tocks, 10);
}

TEST(CPObjUpdater, DoesNotReferenceItsTarget)
{
    Ticker target;
    CPObjUpdater updater;
    updater.SetTarget(&target, &Ticker::Tick);
    // A count of 0 shows that the updater does not keep its target alive.
    EXPECT_EQ(target.GetRefCount(), 0);
}

TEST(CPObjUpdater, RunsFromTheTaskList)
{
    Ticker target;
    CPObjUpdater updater;
    updater.SetTarget(&target, &Ticker::Tick);
    updater.SetKey(500);
    CPTaskList list;
    list.AddTask(&updater);
    list.UpdateAll();
    EXPECT_EQ(target.ticks, 1);
}

TEST(CPObjUpdater, WithoutATargetDoesNothing)
{
    CPObjUpdater updater;
    updater.Update();
    EXPECT_FALSE(updater.IsFinished());
}

TEST(CPObjUpdater, FinishesOnceItsTargetIsGone)
{
    auto target = std::make_unique<Ticker>();
    CPObjUpdater updater;
    updater.SetTarget(target.get(), &Ticker::Tick);
    CPTaskList list;
    list.AddTask(&updater);
    // The target goes while the updater is still listed, so the loss is found during UpdateAll.
    target.reset();
    list.UpdateAll();
    EXPECT_TRUE(updater.IsFinished());
    list.RemoveFinished();
    EXPECT_TRUE(list.empty());
}

TEST(CPObjUpdater, NeverReachesAnObjectMadeWhereItsTargetWas)
{
    struct Case
    {
        const char* newcomer;
        CPObject* (*make)(void* storage);
    };
    // A newcomer of the same kind matches the old target in both address and type, so comparing
    // those two would not be enough to tell them apart.
    const Case cases[] = {
        {"same kind", [](void* storage) -> CPObject* { return new (storage) CallCounter; }},
        {"other kind", [](void* storage) -> CPObject* { return new (storage) Ticker; }},
    };
    // Sized and aligned for either class, so placement new puts the newcomer at exactly the old
    // target's address.
    alignas(std::max_align_t) unsigned char storage[std::max(sizeof(CallCounter), sizeof(Ticker))];
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.newcomer);
        auto* target = new (storage) CallCounter;
        CPObjUpdater updater;
        updater.SetTarget(target, &CallCounter::Count);
        CPTaskList list;
        list.AddTask(&updater);
        // Ends the target's life but leaves its memory in place for the newcomer.
        target->~CallCounter();
        CPObject* newcomer = c.make(storage);
        // The static count carries over from one case to the next.
        CallCounter::calls = 0;

        // The first pass finishes the updater; the second shows that it stays silent afterwards.
        list.UpdateAll();
        list.UpdateAll();
        EXPECT_EQ(CallCounter::calls, 0);
        EXPECT_TRUE(updater.IsFinished());
        EXPECT_EQ(updater.GetTarget(), nullptr);
        // Placement new has no matching delete, so the object is ended by hand before the next
        // case reuses the storage.
        newcomer->~CPObject();
    }
}
