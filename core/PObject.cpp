/*
 * Keeps the registry, the handle table and the delete queue in step with each object's life.
 * Construction enters the registry first and the handle table second; destruction leaves both and
 * then drops any queued entries. DeleteQueuedObjects takes an entry off the queue before deleting
 * its object, so the destructor is free to change the queue.
 */
#include "core/PObject.h"

#include "core/PObjectHandles.h"

#include <atomic>
#include <iterator>

namespace
{
// Serials start at 1, so 0 names no object.
std::uint64_t NextSerial()
{
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}
} // namespace

CPObject::CPObject() : m_serial(NextSerial())
{
    g_ObjectRegistry().Add(this);
    try
    {
        m_handle = g_ObjectHandles().Enter(this);
    }
    catch (...)
    {
        // The destructor does not run for an object whose constructor throws, so the registry
        // entry must be taken back here or it would dangle.
        g_ObjectRegistry().Remove(this);
        throw;
    }
}

CPObject::CPObject(const CPObject&) : CPObject() {}

CPObject& CPObject::operator=(const CPObject&)
{
    return *this;
}

CPObject::~CPObject()
{
    g_ObjectHandles().Leave(this);
    g_ObjectRegistry().Remove(this);
    g_DeleteQueue().RemoveAll(this);
}

void CPObject::AddRef()
{
    ++m_refCount;
}

void CPObject::Release()
{
    m_refCount = 0;
}

void CPObjectRegistry::Add(CPObject* object)
{
    m_order.push_back(object);
    try
    {
        m_index.Insert(object, Entry{std::prev(m_order.end()), object->GetSerial()});
    }
    catch (...)
    {
        m_order.pop_back();
        throw;
    }
}

void CPObjectRegistry::Remove(const CPObject* object)
{
    const Entry* found = m_index.Find(object);
    if (found == nullptr)
        return;
    // The list entry goes first, because found points into the index and is no longer valid once
    // the index entry is erased.
    m_order.erase(found->position);
    m_index.Erase(object);
}

bool CPObjectRegistry::Contains(const CPObject* object, std::uint64_t serial) const
{
    const Entry* found = m_index.Find(object);
    return found != nullptr && found->serial == serial;
}

void CPDeleteQueue::push_back(CPObject* object)
{
    m_entries.push_back(object);
    if (object == nullptr)
        return;
    try
    {
        ++m_counts[object];
    }
    catch (...)
    {
        // Takes the entry back so that the list and the counts still agree after a failure.
        m_entries.pop_back();
        throw;
    }
}

CPObject* CPDeleteQueue::PopFront()
{
    CPObject* object = m_entries.front();
    m_entries.pop_front();
    if (object != nullptr)
    {
        const auto found = m_counts.find(object);
        // A count of zero is erased, since Contains and RemoveAll read the mere presence of a key
        // as "still queued". An object queued twice goes from 2 to 1, then out.
        if (--found->second == 0)
            m_counts.erase(found);
    }
    return object;
}

void CPDeleteQueue::RemoveAll(const CPObject* object)
{
    // The counts settle the common case of an object that was not queued without walking the list.
    if (m_counts.erase(object) == 0)
        return;
    std::erase(m_entries, object);
}

CPObjectRegistry& g_ObjectRegistry()
{
    static CPObjectRegistry* const registry = new CPObjectRegistry;
    return *registry;
}

CPDeleteQueue& g_DeleteQueue()
{
    static CPDeleteQueue* const queue = new CPDeleteQueue;
    return *queue;
}

bool IsLiveObject(const CPObject* object)
{
    return object != nullptr && g_ObjectRegistry().Contains(object);
}

bool IsLiveObject(const CPObject* object, std::uint64_t serial)
{
    return object != nullptr && g_ObjectRegistry().Contains(object, serial);
}

void DeleteQueuedObjects()
{
    CPDeleteQueue& queue = g_DeleteQueue();
    // Emptiness is tested afresh each round, because a destructor may add or remove entries.
    while (!queue.empty())
    {
        CPObject* object = queue.PopFront();
        // A repeated entry of this object leaves the queue in its destructor.
        if (IsLiveObject(object))
            delete object;
    }
}

std::string ObjectIdText(const void* object)
{
    return std::to_string(reinterpret_cast<std::intptr_t>(object));
}
