#pragma once
// The base of everything that repeats from frame to frame. A task is idle
// after construction, active while it is listed in a task list (Begin), and
// finished when Finish or the list's KillAll marks it; the frame loop then
// takes it out of the list, which leaves it inactive so it can be added again.
//
// A task knows the list that holds it: a task destroyed while listed leaves
// that list, so the list never holds a freed task.

#include "core/PObject.h"
#include "core/PRefPtr.h"

class CPTaskList;

class CPTask : public CPObject
{
public:
    static constexpr int DefaultKey = 5000;

    CPTask() = default;
    // A copy is a new idle task with the same ordering key.
    CPTask(const CPTask& other);
    // Copies the ordering key only.
    CPTask& operator=(const CPTask& other);
    ~CPTask() override;

    // False when the task is already active; otherwise clears the finished
    // flag, sets the active flag and returns true.
    virtual bool Begin();
    virtual void BeforeUpdate() {}
    // The task's work for one frame.
    virtual void Update() = 0;
    virtual void AfterUpdate() {}
    // Sets the finished flag and clears the active flag.
    virtual void Finish();
    virtual int GetTag() const = 0;
    // Hands back a new copy of the task; the base has none and empties `copy`.
    virtual void Clone(CPRefPtr& copy) const;

    bool IsActive() const { return m_active; }
    bool IsFinished() const { return m_finished; }
    // Sets the finished flag and leaves the active flag as it is.
    void MarkFinished() { m_finished = true; }

    int GetKey() const { return m_key; }
    // Takes effect the next time the task is added to a list.
    void SetKey(int key) { m_key = key; }

    // The list that holds the task, or null.
    CPTaskList* GetList() const { return m_list; }

private:
    friend class CPTaskList;

    bool m_active = false;
    bool m_finished = false;
    int m_key = DefaultKey;
    CPTaskList* m_list = nullptr;
};
