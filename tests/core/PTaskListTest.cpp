/*
 * Checks a list that sorts tasks by key, keeps equal keys in order of arrival, and holds a counted
 * reference to its tasks. AddTask makes a task active and refuses one that already is.
 * MarkFinished and KillAll only set the finished mark, so the task stays listed and active until
 * RemoveFinished takes it out; Finish also makes it inactive at once. UpdateAll runs the tasks
 * that are active and not finished.
 */
#include "core/PTaskList.h"
#include "tests/core/RecordingTask.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

std::vector<std::string> Names(const CPTaskList& list)
{
    std::vector<std::string> names;
    // The downcast is unchecked, so only lists made up of RecordingTask objects may be passed in.
    for (CPTask* task : list.GetTasks())
        names.push_back(static_cast<RecordingTask*>(task)->Name());
    return names;
}

struct OrderCase
{
    std::vector<int> keys; // task i is named "t<i>"
    std::vector<std::string> order;
};

// GoogleTest finds this by argument type and uses it to print the parameter.
void PrintTo(const OrderCase& c, std::ostream* out)
{
    if (c.keys.empty())
        *out << "none";
    for (int key : c.keys)
        *out << key << ' ';
}

class TaskOrder : public testing::TestWithParam<OrderCase>
{
};

} // namespace

TEST_P(TaskOrder, ListsTasksByKeyThenArrival)
{
    const OrderCase& c = GetParam();
    // Declared before the list, so the list ends first, while its tasks still exist.
    std::vector<std::unique_ptr<RecordingTask>> tasks;
    CPTaskList list;
    for (std::size_t i = 0; i < c.keys.size(); ++i)
    {
        tasks.push_back(
            std::make_unique<RecordingTask>("t" + std::to_string(i), nullptr, c.keys[i]));
        EXPECT_TRUE(list.AddTask(tasks.back().get()));
    }
    EXPECT_EQ(Names(list), c.order);
}

// In the first set t1 and t3 share key 100 and keep their arrival order, followed by 400 and 500.
// Zero and negative keys are ordinary values and sort to the front.
INSTANTIATE_TEST_SUITE_P(Keys, TaskOrder,
                         testing::Values(OrderCase{{500, 100, 400, 100}, {"t1", "t3", "t2", "t0"}},
                                         OrderCase{{7, 7, 7}, {"t0", "t1", "t2"}},
                                         OrderCase{{5000, 500, -3, 5000, 0},
                                                   {"t2", "t4", "t1", "t0", "t3"}},
                                         OrderCase{{}, {}}));

TEST(CPTask, StartsIdleWithTheDefaultKey)
{
    RecordingTask task("t", nullptr);
    EXPECT_FALSE(task.IsActive());
    EXPECT_FALSE(task.IsFinished());
    EXPECT_EQ(task.GetKey(), 5000);
    EXPECT_EQ(task.GetList(), nullptr);
}

TEST(CPTask, BeginRefusesAnActiveTaskAndFinishEndsIt)
{
    RecordingTask task("t", nullptr);
    // Set before Begin to show that starting a task clears an old finished mark.
    task.MarkFinished();
    EXPECT_TRUE(task.Begin());
    EXPECT_TRUE(task.IsActive());
    EXPECT_FALSE(task.IsFinished());
    EXPECT_FALSE(task.Begin());
    task.Finish();
    EXPECT_FALSE(task.IsActive());
    EXPECT_TRUE(task.IsFinished());
    EXPECT_TRUE(task.Begin());
}

TEST(CPTask, BaseCloneHandsBackNothing)
{
    RecordingTask task("t", nullptr);
    RecordingTask other("o", nullptr);
    // The handle starts out holding another task, so finding it empty proves that Clone cleared
    // it.
    CPRefPtr copy(&other);
    task.Clone(copy);
    EXPECT_FALSE(copy.IsSet());
}

TEST(CPTask, CopyIsAnIdleUnlistedTaskWithTheSameKey)
{
    CPTaskList list;
    RecordingTask task("t", nullptr, 300);
    list.AddTask(&task);
    task.MarkFinished();
    // Only the key is copied. The list has one entry, for the original, so a copied list pointer
    // would claim a place the copy does not have.
    const RecordingTask copy(task);
    EXPECT_EQ(copy.GetKey(), 300);
    EXPECT_FALSE(copy.IsActive());
    EXPECT_FALSE(copy.IsFinished());
    EXPECT_EQ(copy.GetList(), nullptr);
    EXPECT_EQ(list.size(), 1u);
}

TEST(CPTaskList, AddTaskRefusesNullAndActiveTasks)
{
    CPTaskList list;
    RecordingTask task("t", nullptr);
    EXPECT_FALSE(list.AddTask(nullptr));
    EXPECT_TRUE(list.AddTask(&task));
    EXPECT_FALSE(list.AddTask(&task));
    EXPECT_EQ(list.size(), 1u);
    EXPECT_TRUE(list.Contains(&task));
    EXPECT_EQ(task.GetList(), &list);
}

TEST(CPTaskList, TakesAReferenceAndReleasesItWhenTakingTheTaskOut)
{
    class CountedTask : public RecordingTask
    {
    public:
        CountedTask() : RecordingTask("t", nullptr) {}
        // These only count and never pass the call on, so the count cannot destroy an object that
        // lives on the stack.
        void AddRef() override { ++adds; }
        void Release() override { ++releases; }
        int adds = 0;
        int releases = 0;
    };
    CPTaskList list;
    CountedTask task;
    CPRefPtrT<CPTask> handle(&task);
    list.AddTask(handle);
    // The difference is compared, not the adds alone, because temporary handles may add and
    // release in pairs.
    EXPECT_EQ(task.adds - task.releases, 2); // the handle's and the list's
    task.Finish();
    list.RemoveFinished();
    EXPECT_EQ(task.adds - task.releases, 1);
}

TEST(CPTaskList, FinishedTaskStillListedMovesInsteadOfDoubling)
{
    std::vector<std::string> log;
    CPTaskList list;
    RecordingTask a("a", &log, 100), b("b", &log, 200), c("c", &log, 300);
    list.AddTask(&a);
    list.AddTask(&b);
    list.AddTask(&c);

    // Finish leaves the task listed but inactive, so AddTask accepts it. The old entry has to go:
    // key 250 puts it between 200 and 300, and the log shows it running once.
    a.Finish();
    a.SetKey(250);
    EXPECT_TRUE(list.AddTask(&a));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"b", "a", "c"}));

    list.UpdateAll();
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a", "c"}));
}

TEST(CPTaskList, KilledTaskCanBeAddedAgainOnceTakenOut)
{
    CPTaskList list;
    RecordingTask task("t", nullptr);
    list.AddTask(&task);
    // Only marks the task. It cannot start again until RemoveFinished has made it inactive.
    list.KillAll();
    EXPECT_TRUE(task.IsFinished());
    EXPECT_TRUE(task.IsActive());
    EXPECT_FALSE(list.AddTask(&task)); // still active until taken out

    list.RemoveFinished();
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(task.IsActive());
    EXPECT_TRUE(list.AddTask(&task));
    EXPECT_EQ(list.size(), 1u);
    EXPECT_FALSE(task.IsFinished());
}

TEST(CPTaskList, KillAllMarksEveryTaskAndKeepsTheList)
{
    CPTaskList empty;
    empty.KillAll();
    EXPECT_TRUE(empty.empty());

    CPTaskList list;
    RecordingTask a("a", nullptr, 1), b("b", nullptr, 2);
    list.AddTask(&a);
    list.AddTask(&b);
    list.KillAll();
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(a.IsFinished() && a.IsActive());
    EXPECT_TRUE(b.IsFinished() && b.IsActive());
}

TEST(CPTaskList, UpdateAllRunsActiveUnfinishedTasksInOrder)
{
    std::vector<std::string> log;
    CPTaskList list;
    RecordingTask a("a", &log, 3), b("b", &log, 1), c("c", &log, 2);
    list.AddTask(&a);
    list.AddTask(&b);
    list.AddTask(&c);
    // Still active, but the finished mark alone is enough for UpdateAll to pass over it.
    c.MarkFinished();
    list.UpdateAll();
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a"}));
}

TEST(CPTaskList, RemoveFinishedKeepsTheOthersInOrder)
{
    CPTaskList list;
    RecordingTask a("a", nullptr, 1), b("b", nullptr, 2), c("c", nullptr, 3);
    list.AddTask(&a);
    list.AddTask(&b);
    list.AddTask(&c);
    b.Finish();
    list.RemoveFinished();
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "c"}));
    EXPECT_FALSE(list.Contains(&b));
    // The back pointer is cleared too, so the task no longer refers to a list it has left.
    EXPECT_EQ(b.GetList(), nullptr);
}

TEST(CPTaskList, DestroyedTaskLeavesTheList)
{
    CPTaskList list;
    RecordingTask a("a", nullptr, 1);
    auto doomed = std::make_unique<RecordingTask>("d", nullptr, 2);
    list.AddTask(&a);
    list.AddTask(doomed.get());
    // unique_ptr destroys the task whatever its reference count, so the task has to leave the list
    // as it ends. The calls that follow walk the list and would meet a stale pointer if it had
    // not.
    doomed.reset();
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a"}));
    list.UpdateAll();
    list.RemoveFinished();
    list.KillAll();
}

TEST(CPTaskList, EndingListLeavesItsTasksIdleAndFree)
{
    RecordingTask task("t", nullptr);
    {
        CPTaskList list;
        list.AddTask(&task);
    }
    // A list that ends while tasks are in it clears their back pointers and makes them inactive;
    // otherwise the next AddTask would be refused.
    EXPECT_EQ(task.GetList(), nullptr);
    EXPECT_FALSE(task.IsActive());
    CPTaskList other;
    EXPECT_TRUE(other.AddTask(&task));
}

TEST(CPTaskList, ReaddingToAnotherListMovesTheTask)
{
    CPTaskList first, second;
    RecordingTask task("t", nullptr);
    first.AddTask(&task);
    // Needed because an active task is refused by the second list as well. A task is in one list
    // at a time, so joining the second empties the first.
    task.Finish();
    EXPECT_TRUE(second.AddTask(&task));
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(second.size(), 1u);
    EXPECT_EQ(task.GetList(), &second);
}
