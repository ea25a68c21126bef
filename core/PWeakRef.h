#pragma once
// A reference that does not keep its object alive: it holds the object's
// address and handle and checks the handle on every use (one load of the
// slot's generation and one compare), so it reads as null once its object has
// been destroyed, even when a new object has been made at the same address or
// in the same slot since. Being that very object, a live one is always of the
// kind it was made with. It adds no reference count. T derives from CPObject;
// the type only has to be complete where a reference is made or read.

#include "core/PObject.h"
#include "core/PObjectHandles.h"

#include <cstdint>

template <class T> class CPWeakRef
{
public:
    constexpr CPWeakRef() noexcept = default;
    CPWeakRef(T* object) // NOLINT: implicit, as a raw pointer
        : m_object(object), m_handle(object != nullptr ? object->GetHandle() : 0)
    {
    }

    // The object while it lives, else null.
    T* Get() const { return IsCurrentHandle(m_handle) ? m_object : nullptr; }
    // True when `object` is this reference's object and still lives.
    bool RefersTo(const T* object) const { return object != nullptr && Get() == object; }

private:
    T* m_object = nullptr;
    ObjectHandle m_handle = 0;
};
