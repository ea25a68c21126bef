#include "core/PScriptTask.h"

#include "core/PCommandDispatcher.h"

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
    m_queue.push_front(command);
    return true;
}

bool CPScriptTask::SetNextCommand()
{
    if (m_queue.empty())
        return false;
    if (m_hasCurrent)
        m_queue.pop_back();
    m_hasCurrent = !m_queue.empty();
    return m_hasCurrent;
}

const CPCommand* CPScriptTask::GetCurrentCommand() const
{
    return m_hasCurrent ? &m_queue.back() : nullptr;
}
