/*
 * Commands pass from Receive into the waiting queue, and SetNextCommand moves the front one into
 * m_current, where the handler run by Update can read it.
 */
#include "core/PScriptTask.h"

#include "core/PCommandDispatcher.h"
#include "core/PLog.h"

#include <utility>

CPScriptTask::~CPScriptTask()
{
    if (m_dispatcher != nullptr)
        m_dispatcher->Unregister(this);
}

void CPScriptTask::Update()
{
    if (m_handler)
        m_handler(*this);
}

bool CPScriptTask::Receive(const CPCommand& command)
{
    if (!IsActive())
        return false;
    // Tested before the append, so a queue of 4096 drops one and ends at 4096 again.
    if (m_waiting.size() == kMaxWaitingCommands)
        DropOldestWaiting();
    m_waiting.push_back(command);
    return true;
}

void CPScriptTask::DropOldestWaiting()
{
    if (!m_hasDropped)
        GetLog().Print(0, "Script task %s: %zu commands wait unread; the oldest are dropped\n",
                       ObjectIdText(this).c_str(), m_waiting.size());
    m_hasDropped = true;
    m_waiting.pop_front();
}

bool CPScriptTask::SetNextCommand()
{
    m_current.reset();
    if (m_waiting.empty())
        return false;
    m_current = std::move(m_waiting.front());
    m_waiting.pop_front();
    return true;
}

const CPCommand* CPScriptTask::GetCurrentCommand() const
{
    // The pointer reaches into m_current, so the next SetNextCommand ends its use.
    return m_current ? &*m_current : nullptr;
}
