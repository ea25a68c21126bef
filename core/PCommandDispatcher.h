#pragma once
// Delivers commands to script tasks chosen by name, by category or directly.
// Only active receivers get a copy; a command for an inactive receiver is
// dropped. Unknown names and categories are ignored. The dispatcher holds weak
// references to its receivers: a receiver leaves it when it is destroyed, an
// entry whose receiver has ended is never served, and receivers still
// registered when the dispatcher ends are let go.

#include "core/PRefPtr.h"
#include "core/PScriptTask.h"
#include "core/PWeakRef.h"

#include <string>
#include <unordered_map>
#include <vector>

class CPCommandDispatcher
{
public:
    CPCommandDispatcher() = default;
    ~CPCommandDispatcher();
    CPCommandDispatcher(const CPCommandDispatcher&) = delete;
    CPCommandDispatcher& operator=(const CPCommandDispatcher&) = delete;

    void SendByName(const std::string& receiverName, const std::string& command,
                    const std::string& parameterText);
    // To every receiver of the category, in the order they joined it.
    void SendByCategory(const std::string& category, const std::string& command,
                        const std::string& parameterText);
    // To the given receiver; nothing when it is null or not a script task.
    void SendToObject(CPRefPtr receiver, const std::string& command,
                      const std::string& parameterText);

    // The receiver registered under the name (with a reference), or empty.
    CPRefPtrT<CPScriptTask> FindReceiver(const std::string& name) const;

    // Registers the receiver under the name, replacing an earlier one. A
    // receiver registered with another dispatcher leaves that one first.
    void RegisterName(const std::string& name, CPScriptTask* receiver);
    // Appends the receiver to the category (once).
    void AddToCategory(const std::string& category, CPScriptTask* receiver);
    void RemoveName(const std::string& name);
    void RemoveFromCategory(const std::string& category, CPScriptTask* receiver);
    // Removes the receiver from every name and category.
    void Unregister(CPScriptTask* receiver);
    bool IsRegistered(const CPScriptTask* receiver) const;

private:
    using Receiver = CPWeakRef<CPScriptTask>;

    void Adopt(CPScriptTask* receiver);
    void LetGoIfUnused(CPScriptTask* receiver);

    std::unordered_map<std::string, Receiver> m_byName;
    std::unordered_map<std::string, std::vector<Receiver>> m_byCategory;
};
