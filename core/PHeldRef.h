#pragma once
// A reference that holds its object (AddRef on taking it, Release on letting
// it go) and still checks the object's address and serial on every use, as a
// weak reference does: an object that a cache ended while it was held (the
// delete queue ends held objects too) reads as null and is never released.
// T derives from CPObject and is complete wherever a reference is taken, read
// or let go.

#include "core/PObject.h"
#include "core/PRefPtr.h"
#include "core/PWeakRef.h"

template <class T> class CPHeldRef
{
public:
    CPHeldRef() = default;
    CPHeldRef(T* object) : m_live(object) // NOLINT: implicit, as a raw pointer
    {
        if (object != nullptr)
            object->AddRef();
    }
    CPHeldRef(const CPHeldRef& other) : CPHeldRef(other.Get()) {}
    CPHeldRef& operator=(const CPHeldRef& other)
    {
        Reset(other.Get());
        return *this;
    }
    CPHeldRef& operator=(T* object)
    {
        Reset(object);
        return *this;
    }
    ~CPHeldRef() { LetGo(); }

    // The object while it lives, else null.
    T* Get() const { return m_live.Get(); }
    bool IsSet() const { return Get() != nullptr; }
    T& operator*() const { return *Get(); }
    T* operator->() const { return Get(); }
    // The live object with a reference added, or empty.
    CPRefPtrT<T> Ref() const { return Get(); }

private:
    void Reset(T* object)
    {
        if (object != nullptr)
            object->AddRef();
        LetGo();
        m_live = object;
    }
    void LetGo()
    {
        if (T* object = m_live.Get())
            object->Release();
        m_live = nullptr;
    }

    CPWeakRef<T> m_live;
};
