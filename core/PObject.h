#pragma once
// The reference-counted root of the engine's shared classes, the registry of
// live objects and the delete queue.
//
// The reference count only says whether a reference was added since the last
// release: AddRef adds one, Release sets it back to 0 and never deletes. An
// object ends when an owner deletes it or when DeleteQueuedObjects empties the
// delete queue.
//
// Every object is entered in the registry when it is constructed and leaves it
// when it is destroyed, so the registry lists exactly the live objects (in
// order of construction) and IsLiveObject can vet a pointer handed back by a
// script. Each object also gets a serial at construction, unique for the
// process and never reused, and a handle, a slot of the process's slot table
// with its generation (see PObjectHandles.h): a reference kept as address and
// handle tells its object from a later one made at the same address with one
// load and one compare (see CPWeakRef). A copy of an object is a new object:
// it is registered on its own with a new serial and handle and its count
// starts at 0; assigning one object to another changes neither's
// count, serial nor registration.

#include "core/PAddressMap.h"
#include "core/PObjectSlots.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>

class CPObject
{
public:
    CPObject();
    CPObject(const CPObject& other);
    CPObject& operator=(const CPObject& other);
    virtual ~CPObject();

    virtual void AddRef();
    virtual void Release();
    virtual unsigned int GetInstanceSize() const = 0;
    virtual std::string GetTypeName() const = 0;

    int GetRefCount() const { return m_refCount; }
    std::uint64_t GetSerial() const { return m_serial; }
    // The object's handle in the process's slot table (see PObjectHandles.h).
    ObjectHandle GetHandle() const { return m_handle; }

private:
    int m_refCount = 0;
    std::uint64_t m_serial;
    ObjectHandle m_handle = 0;
};

// The live objects in order of construction. Only CPObject enters and removes
// entries.
class CPObjectRegistry
{
public:
    const std::list<CPObject*>& Objects() const { return m_order; }
    std::size_t size() const { return m_order.size(); }
    bool Contains(const CPObject* object) const { return m_index.Contains(object); }
    // True when the object at this address is the one with this serial.
    bool Contains(const CPObject* object, std::uint64_t serial) const;

private:
    friend class CPObject;
    struct Entry
    {
        std::list<CPObject*>::iterator position;
        std::uint64_t serial;
    };

    void Add(CPObject* object);
    void Remove(const CPObject* object);

    std::list<CPObject*> m_order;
    CPAddressMap<Entry> m_index;
};

// Objects awaiting deletion, in the order they were queued. Null entries and
// repeated entries are allowed; an object that ends before the queue is
// emptied takes its entries out of the queue, so no entry ever dangles.
class CPDeleteQueue
{
public:
    void push_back(CPObject* object);
    const std::list<CPObject*>& Entries() const { return m_entries; }
    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    bool Contains(const CPObject* object) const { return m_counts.count(object) != 0; }

private:
    friend class CPObject;
    friend void DeleteQueuedObjects();
    CPObject* PopFront();
    void RemoveAll(const CPObject* object);

    std::list<CPObject*> m_entries;
    std::unordered_map<const CPObject*, std::size_t> m_counts; // not for null entries
};

// The two process-wide lists. Both are built on first use and never destroyed,
// so objects constructed or deleted during static initialisation or at exit
// always find them.
CPObjectRegistry& g_ObjectRegistry();
CPDeleteQueue& g_DeleteQueue();

// True when `object` is a CPObject that has been constructed and not yet
// destroyed (average constant time).
bool IsLiveObject(const CPObject* object);
// True when `object` is live and is the very object that had `serial`, not a
// later one made at its address.
bool IsLiveObject(const CPObject* object, std::uint64_t serial);

// Deletes every live object in the delete queue, in queue order, once each;
// null entries are skipped. Objects queued while it runs are deleted too. The
// queue is empty afterwards.
void DeleteQueuedObjects();

// An object's identity as the engine prints it: the address as a signed
// decimal number of the full pointer width.
std::string ObjectIdText(const void* object);
