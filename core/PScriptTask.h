#pragma once
// The task a script runs in, and the receiver of its commands. Commands are
// queued only while the task is active; the script polls them in the order
// they were sent with SetNextCommand and reads the current one. At most
// kMaxWaitingCommands wait besides the current one: a new command then pushes
// out the oldest waiting one, and the first loss is reported to the log.
//
// A script task belongs to at most one command dispatcher; it leaves the
// dispatcher's names and categories when it is destroyed.

#include "core/PCommand.h"
#include "core/PTask.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>

class CPCommandDispatcher;

class CPScriptTask : public CPTask
{
public:
    // The script's per-frame work, called by Update.
    using Handler = std::function<void(CPScriptTask&)>;

    // Far above what a frame sends, so only a receiver nobody polls fills up.
    static constexpr std::size_t kMaxWaitingCommands = 4096;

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
    // A full queue drops its oldest waiting command to take it.
    bool Receive(const CPCommand& command);

    // Drops the current command and makes the oldest remaining one current;
    // false when none remains.
    bool SetNextCommand();
    // The current command, or null.
    const CPCommand* GetCurrentCommand() const;
    // Commands waiting, the current one included.
    std::size_t GetQueuedCount() const { return m_waiting.size() + (m_current ? 1 : 0); }

    CPCommandDispatcher* GetDispatcher() const { return m_dispatcher; }

private:
    friend class CPCommandDispatcher;

    void DropOldestWaiting();

    Handler m_handler;
    std::deque<CPCommand> m_waiting; // oldest at the front
    std::optional<CPCommand> m_current;
    bool m_hasDropped = false;
    CPCommandDispatcher* m_dispatcher = nullptr;
};
