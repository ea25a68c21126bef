/*
 * Keeps tasks sorted by key and steps them while tolerating changes made from inside Update. A
 * walk raises m_walkDepth; while it is above zero, Unlink empties entries in place instead of
 * erasing them, and Insert marks new ones so that the walk passes them by. The end of the
 * outermost walk erases the empty entries and clears the marks. A task's m_list follows its entry,
 * which lets Contains answer without a search.
 */
#include "core/PTaskList.h"

#include <algorithm>
#include <iterator>

// Counts a walk in progress for as long as it lives; the outermost walk tidies
// the list when it ends.
class CPTaskList::WalkScope
{
public:
    explicit WalkScope(CPTaskList& list) : m_list(list) { ++m_list.m_walkDepth; }
    ~WalkScope()
    {
        if (--m_list.m_walkDepth == 0)
            m_list.EndWalk();
    }
    WalkScope(const WalkScope&) = delete;
    WalkScope& operator=(const WalkScope&) = delete;

private:
    CPTaskList& m_list;
};

CPTaskList::~CPTaskList()
{
    for (Entry& entry : m_entries)
    {
        if (CPTask* task = entry.task.Get())
        {
            task->m_list = nullptr;
            task->m_active = false;
        }
    }
}

bool CPTaskList::AddTask(CPRefPtrT<CPTask> task)
{
    if (!task.IsSet() || !task->Begin())
        return false;
    // Begin also accepts a task that has finished but is still listed. Its old entry, in this list
    // or another, goes first so that only one entry holds it; the task parameter keeps its own
    // reference while Unlink drops the list's.
    if (CPTaskList* holder = task->m_list)
        holder->Unlink(holder->Find(task.Get()));
    Insert(task.Get());
    return true;
}

void CPTaskList::KillAll()
{
    for (CPTask* task : GetTasks())
        task->MarkFinished();
}

void CPTaskList::UpdateAll()
{
    const WalkScope walk(*this);
    for (Entry& entry : m_entries)
    {
        CPTask* task = entry.task.Get();
        if (task != nullptr && !entry.addedDuringWalk && task->IsActive() && !task->IsFinished())
            task->Update();
    }
}

void CPTaskList::RemoveFinished()
{
    for (auto position = m_entries.begin(); position != m_entries.end();)
    {
        // TakeOut may erase position, so the successor is fetched first.
        const auto next = std::next(position);
        if (position->task.IsSet() && position->task->IsFinished())
            TakeOut(position);
        position = next;
    }
}

std::vector<CPTask*> CPTaskList::GetTasks() const
{
    std::vector<CPTask*> tasks;
    for (const Entry& entry : m_entries)
    {
        if (entry.task.IsSet())
            tasks.push_back(entry.task.Get());
    }
    return tasks;
}

bool CPTaskList::Contains(const CPTask* task) const
{
    return task != nullptr && task->m_list == this;
}

std::size_t CPTaskList::size() const
{
    return static_cast<std::size_t>(
        std::ranges::count_if(m_entries, [](const Entry& entry) { return entry.task.IsSet(); }));
}

CPTaskList::Position CPTaskList::Find(const CPTask* task)
{
    return std::ranges::find_if(m_entries,
                                [task](const Entry& entry) { return entry.task.Get() == task; });
}

CPTaskList::Position CPTaskList::FirstWithKeyAbove(int key)
{
    // Strictly greater keeps equal keys in order of arrival: among 10, 20, 20, 30 a new 20 lands
    // just before the 30.
    return std::ranges::find_if(m_entries, [key](const Entry& entry)
                                { return entry.task.IsSet() && entry.task->GetKey() > key; });
}

void CPTaskList::Insert(CPTask* task)
{
    m_entries.insert(FirstWithKeyAbove(task->GetKey()), Entry{task, m_walkDepth > 0});
    task->m_list = this;
}

// Takes a listed task out for good: it is no longer active.
void CPTaskList::TakeOut(Position position)
{
    position->task->m_active = false;
    Unlink(position);
}

// Drops the entry and the list's reference. During a walk the entry stays, empty,
// until the walk ends, so the walk's position stays valid.
void CPTaskList::Unlink(Position position)
{
    // Cleared while the entry still leads to the task; both branches below drop that reference.
    position->task->m_list = nullptr;
    if (m_walkDepth > 0)
        position->task = nullptr;
    else
        m_entries.erase(position);
}

void CPTaskList::Forget(CPTask* task)
{
    const Position position = Find(task);
    if (position != m_entries.end())
        Unlink(position);
}

void CPTaskList::EndWalk()
{
    std::erase_if(m_entries, [](const Entry& entry) { return !entry.task.IsSet(); });
    for (Entry& entry : m_entries)
        entry.addedDuringWalk = false;
}
