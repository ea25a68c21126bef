#pragma once
// The tasks of the engine in ascending order of their ordering keys; tasks
// with equal keys keep the order in which they were added. The list holds one
// reference per task.
//
// The list may change while UpdateAll walks it: a task added (or added again)
// during the walk first runs in the next walk; a task finished during the walk
// is skipped when the walk reaches it; a task destroyed during the walk leaves
// the list without being touched again. Entries taken out during a walk are
// erased when the walk ends.

#include "core/PRefPtr.h"
#include "core/PTask.h"

#include <cstddef>
#include <list>
#include <vector>

class CPTaskList
{
public:
    CPTaskList() = default;
    // Takes every task out (leaving it inactive) and releases it.
    ~CPTaskList();
    CPTaskList(const CPTaskList&) = delete;
    CPTaskList& operator=(const CPTaskList&) = delete;

    // False for a null task or when Begin refuses it (the task is already
    // active). Otherwise the task is placed before the first listed task with
    // a greater key, or at the end. A task that is still listed (finished but
    // not yet taken out) moves to the place of its current key instead of
    // being listed twice.
    bool AddTask(CPRefPtrT<CPTask> task);
    // Sets the finished flag of every listed task; active flags stay.
    void KillAll();

    // Calls Update on every listed task that is active and not finished, in
    // list order.
    void UpdateAll();
    // Takes every finished task out of the list, clearing its active flag and
    // releasing the list's reference.
    void RemoveFinished();

    // The listed tasks in list order.
    std::vector<CPTask*> GetTasks() const;
    bool Contains(const CPTask* task) const;
    std::size_t size() const;
    bool empty() const { return size() == 0; }

private:
    friend class CPTask;

    struct Entry
    {
        CPRefPtrT<CPTask> task; // null once taken out during a walk
        bool addedDuringWalk = false;
    };
    using Position = std::list<Entry>::iterator;
    class WalkScope;

    Position Find(const CPTask* task);
    Position FirstWithKeyAbove(int key);
    void Insert(CPTask* task);
    void TakeOut(Position position);
    void Unlink(Position position);
    void Forget(CPTask* task);
    void EndWalk();

    std::list<Entry> m_entries;
    int m_walkDepth = 0;
};
