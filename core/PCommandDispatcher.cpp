#include "core/PCommandDispatcher.h"

#include <algorithm>
#include <utility>

CPCommandDispatcher::~CPCommandDispatcher()
{
    for (const auto& [name, receiver] : m_byName)
        receiver->m_dispatcher = nullptr;
    for (const auto& [category, receivers] : m_byCategory)
    {
        for (CPScriptTask* receiver : receivers)
            receiver->m_dispatcher = nullptr;
    }
}

void CPCommandDispatcher::SendByName(const std::string& receiverName, const std::string& command,
                                     const std::string& parameterText)
{
    const auto found = m_byName.find(receiverName);
    if (found != m_byName.end())
        found->second->Receive(CPCommand(command, parameterText));
}

void CPCommandDispatcher::SendByCategory(const std::string& category, const std::string& command,
                                         const std::string& parameterText)
{
    const auto found = m_byCategory.find(category);
    if (found == m_byCategory.end())
        return;
    const CPCommand record(command, parameterText);
    for (CPScriptTask* receiver : found->second)
        receiver->Receive(record);
}

void CPCommandDispatcher::SendToObject(CPRefPtr receiver, const std::string& command,
                                       const std::string& parameterText)
{
    if (auto* task = dynamic_cast<CPScriptTask*>(receiver.Get()))
        task->Receive(CPCommand(command, parameterText));
}

CPRefPtrT<CPScriptTask> CPCommandDispatcher::FindReceiver(const std::string& name) const
{
    const auto found = m_byName.find(name);
    return found != m_byName.end() ? found->second : nullptr;
}

void CPCommandDispatcher::RegisterName(const std::string& name, CPScriptTask* receiver)
{
    if (receiver == nullptr)
        return;
    Adopt(receiver);
    CPScriptTask*& slot = m_byName[name];
    CPScriptTask* previous = std::exchange(slot, receiver);
    if (previous != nullptr && previous != receiver)
        LetGoIfUnused(previous);
}

void CPCommandDispatcher::AddToCategory(const std::string& category, CPScriptTask* receiver)
{
    if (receiver == nullptr)
        return;
    Adopt(receiver);
    std::vector<CPScriptTask*>& receivers = m_byCategory[category];
    if (std::ranges::find(receivers, receiver) == receivers.end())
        receivers.push_back(receiver);
}

void CPCommandDispatcher::RemoveName(const std::string& name)
{
    const auto found = m_byName.find(name);
    if (found == m_byName.end())
        return;
    CPScriptTask* receiver = found->second;
    m_byName.erase(found);
    LetGoIfUnused(receiver);
}

void CPCommandDispatcher::RemoveFromCategory(const std::string& category, CPScriptTask* receiver)
{
    const auto found = m_byCategory.find(category);
    if (found == m_byCategory.end() || std::erase(found->second, receiver) == 0)
        return;
    if (found->second.empty())
        m_byCategory.erase(found);
    LetGoIfUnused(receiver);
}

void CPCommandDispatcher::Unregister(CPScriptTask* receiver)
{
    std::erase_if(m_byName, [receiver](const auto& entry) { return entry.second == receiver; });
    for (auto& [category, receivers] : m_byCategory)
        std::erase(receivers, receiver);
    std::erase_if(m_byCategory, [](const auto& entry) { return entry.second.empty(); });
    if (receiver != nullptr && receiver->m_dispatcher == this)
        receiver->m_dispatcher = nullptr;
}

bool CPCommandDispatcher::IsRegistered(const CPScriptTask* receiver) const
{
    const auto named = [receiver](const auto& entry) { return entry.second == receiver; };
    const auto listed = [receiver](const auto& entry)
    { return std::ranges::find(entry.second, receiver) != entry.second.end(); };
    return std::ranges::any_of(m_byName, named) || std::ranges::any_of(m_byCategory, listed);
}

void CPCommandDispatcher::Adopt(CPScriptTask* receiver)
{
    if (receiver->m_dispatcher != nullptr && receiver->m_dispatcher != this)
        receiver->m_dispatcher->Unregister(receiver);
    receiver->m_dispatcher = this;
}

void CPCommandDispatcher::LetGoIfUnused(CPScriptTask* receiver)
{
    if (!IsRegistered(receiver))
        receiver->m_dispatcher = nullptr;
}
