/*
 * Routes commands to script tasks through two indexes of weak references, one task per name and a
 * list per category. Each registered task also points back to its dispatcher through m_dispatcher.
 * Adopt sets that link before an entry is added, and LetGoIfUnused clears it after an entry is
 * removed, once no other remains. A task therefore belongs to one dispatcher at a time, however
 * many names and categories it has there.
 */
#include "core/PCommandDispatcher.h"

#include <algorithm>

namespace
{
// Hands the command to the receiver while it lives.
void Deliver(const CPWeakRef<CPScriptTask>& receiver, const CPCommand& command)
{
    if (CPScriptTask* task = receiver.Get())
        task->Receive(command);
}
} // namespace

CPCommandDispatcher::~CPCommandDispatcher()
{
    // Tasks may outlive the dispatcher and must not keep a pointer to it. One with several entries
    // is simply cleared more than once.
    const auto letGo = [](const Receiver& receiver)
    {
        if (CPScriptTask* task = receiver.Get())
            task->m_dispatcher = nullptr;
    };
    for (const auto& [name, receiver] : m_byName)
        letGo(receiver);
    for (const auto& [category, receivers] : m_byCategory)
        std::ranges::for_each(receivers, letGo);
}

void CPCommandDispatcher::SendByName(const std::string& receiverName, const std::string& command,
                                     const std::string& parameterText)
{
    const auto found = m_byName.find(receiverName);
    if (found != m_byName.end())
        Deliver(found->second, CPCommand(command, parameterText));
}

void CPCommandDispatcher::SendByCategory(const std::string& category, const std::string& command,
                                         const std::string& parameterText)
{
    const auto found = m_byCategory.find(category);
    if (found == m_byCategory.end())
        return;
    // Built once, so the parameter text is split a single time for the whole category.
    const CPCommand record(command, parameterText);
    for (const Receiver& receiver : found->second)
        Deliver(receiver, record);
}

void CPCommandDispatcher::SendToObject(CPRefPtr receiver, const std::string& command,
                                       const std::string& parameterText)
{
    // The cast gives null both for an empty receiver and for an object of another type, so one
    // test covers both.
    if (auto* task = dynamic_cast<CPScriptTask*>(receiver.Get()))
        task->Receive(CPCommand(command, parameterText));
}

CPRefPtrT<CPScriptTask> CPCommandDispatcher::FindReceiver(const std::string& name) const
{
    const auto found = m_byName.find(name);
    // An entry whose task has ended yields null here, the same result as an unknown name.
    return found != m_byName.end() ? found->second.Get() : nullptr;
}

void CPCommandDispatcher::RegisterName(const std::string& name, CPScriptTask* receiver)
{
    if (receiver == nullptr)
        return;
    Adopt(receiver);
    Receiver& slot = m_byName[name];
    // Read before the slot is overwritten. The previous task is let go only afterwards, because
    // IsRegistered would otherwise still find it under this name.
    CPScriptTask* previous = slot.Get();
    slot = receiver;
    if (previous != nullptr && previous != receiver)
        LetGoIfUnused(previous);
}

void CPCommandDispatcher::AddToCategory(const std::string& category, CPScriptTask* receiver)
{
    if (receiver == nullptr)
        return;
    Adopt(receiver);
    std::vector<Receiver>& receivers = m_byCategory[category];
    // A second entry would deliver each command of the category to the task twice.
    if (std::ranges::none_of(receivers, [receiver](const Receiver& entry)
                             { return entry.RefersTo(receiver); }))
        receivers.emplace_back(receiver);
}

void CPCommandDispatcher::RemoveName(const std::string& name)
{
    const auto found = m_byName.find(name);
    if (found == m_byName.end())
        return;
    // Taken before the erase, which destroys the entry.
    CPScriptTask* receiver = found->second.Get();
    m_byName.erase(found);
    if (receiver != nullptr)
        LetGoIfUnused(receiver);
}

void CPCommandDispatcher::RemoveFromCategory(const std::string& category, CPScriptTask* receiver)
{
    const auto found = m_byCategory.find(category);
    const auto isReceiver = [receiver](const Receiver& entry) { return entry.RefersTo(receiver); };
    // The erase runs only if the category exists. When it removes nothing, the receiver was not
    // listed and its link stays untouched.
    if (found == m_byCategory.end() || std::erase_if(found->second, isReceiver) == 0)
        return;
    if (found->second.empty())
        m_byCategory.erase(found);
    LetGoIfUnused(receiver);
}

void CPCommandDispatcher::Unregister(CPScriptTask* receiver)
{
    const auto isReceiver = [receiver](const Receiver& entry) { return entry.RefersTo(receiver); };
    std::erase_if(m_byName, [&isReceiver](const auto& entry) { return isReceiver(entry.second); });
    for (auto& [category, receivers] : m_byCategory)
        std::erase_if(receivers, isReceiver);
    // A separate pass, as erasing a category inside the loop above would invalidate the loop's
    // iterator.
    std::erase_if(m_byCategory, [](const auto& entry) { return entry.second.empty(); });
    // A link to another dispatcher is not this one's to clear.
    if (receiver != nullptr && receiver->m_dispatcher == this)
        receiver->m_dispatcher = nullptr;
}

bool CPCommandDispatcher::IsRegistered(const CPScriptTask* receiver) const
{
    const auto isReceiver = [receiver](const Receiver& entry) { return entry.RefersTo(receiver); };
    const auto named = [&isReceiver](const auto& entry) { return isReceiver(entry.second); };
    const auto listed = [&isReceiver](const auto& entry)
    { return std::ranges::any_of(entry.second, isReceiver); };
    // Scans every name and category, so the cost of letting a task go grows with the number of
    // registrations.
    return std::ranges::any_of(m_byName, named) || std::ranges::any_of(m_byCategory, listed);
}

void CPCommandDispatcher::Adopt(CPScriptTask* receiver)
{
    // Leaving the old dispatcher removes the entries there and clears the link, which is then set
    // to this one.
    if (receiver->m_dispatcher != nullptr && receiver->m_dispatcher != this)
        receiver->m_dispatcher->Unregister(receiver);
    receiver->m_dispatcher = this;
}

void CPCommandDispatcher::LetGoIfUnused(CPScriptTask* receiver)
{
    // Call this only after removing the entry in question. A task that loses a name but is still
    // in a category here keeps its link.
    if (!IsRegistered(receiver))
        receiver->m_dispatcher = nullptr;
}
