#pragma once
// The task a script runs in, and the receiver of its commands. Commands are
// queued only while the task is active; the script polls them in the order
// they were sent with SetNextCommand and reads the current one.
//
// A script task belongs to at most one command dispatcher; it leaves the
// dispatcher's names and categories when it is destroyed.

#include "core/PCommand.h"
#include "core/PTask.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <utility>

class CPCommandDispatcher;

class CPScriptTask : public CPTask
{
public:
    // The script's per-frame work, called by Update.
    using Handler = std::function<void(CPScriptTask&)>;

    CPScriptTask() = default;
    explicit CPScriptTask(Handler handler) : m_handler(std::move(handler)) {}
    ~CPScriptTask() override;
    CPScriptTask(const CPScriptTask&) = delete;
    CPScriptTask& operator=(const CPScriptTask&) = delete;

    unsigned int GetInstanceSize() const override { return sizeof(CPScriptTask); }
    std::string GetTypeName() const override { return "CPScriptTask"; }
    void Update() override;
    int GetTag() const override { return 0; }

    // Queues the command when the task is active; false when it was dropped.
    bool Receive(const CPCommand& command);

    // Drops the current command and makes the oldest remaining one current;
    // false when none remains.
    bool SetNextCommand();
    // The current command, or null.
    const CPCommand* GetCurrentCommand() const;
    // Commands waiting, the current one included.
    std::size_t GetQueuedCount() const { return m_queue.size(); }

    CPCommandDispatcher* GetDispatcher() const { return m_dispatcher; }

private:
    friend class CPCommandDispatcher;

    Handler m_handler;
    std::deque<CPCommand> m_queue; // newest at the front, current at the back
    bool m_hasCurrent = false;
    CPCommandDispatcher* m_dispatcher = nullptr;
};
