#pragma once
// The intrusive smart pointer of the engine's objects. While it holds an
// object it owns one reference: taking an object calls AddRef on it, letting
// it go calls Release (which never deletes). Every operation accepts null and
// makes no call on a null pointer. Assignment does not test for
// self-assignment: assigning a pointer its own object calls Release, then
// AddRef. There is no move: a moved pointer is copied, with the same calls.

#include "core/PObject.h"

class CPRefPtr
{
public:
    constexpr CPRefPtr() noexcept = default;
    CPRefPtr(CPObject* object) : m_object(object) // NOLINT: implicit, as a raw pointer
    {
        if (m_object != nullptr)
            m_object->AddRef();
    }
    CPRefPtr(const CPRefPtr& other) : CPRefPtr(other.m_object) {}
    ~CPRefPtr()
    {
        if (m_object != nullptr)
            m_object->Release();
    }

    CPRefPtr& operator=(CPObject* object)
    {
        if (m_object != nullptr)
            m_object->Release();
        m_object = object;
        if (m_object != nullptr)
            m_object->AddRef();
        return *this;
    }
    CPRefPtr& operator=(const CPRefPtr& other) { return *this = other.m_object; }

    CPObject* Get() const { return m_object; }
    bool IsSet() const { return m_object != nullptr; }
    CPObject* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    CPObject* m_object = nullptr;
};

// The same pointer with the type of its object; T derives from CPObject.
template <class T> class CPRefPtrT : public CPRefPtr
{
public:
    constexpr CPRefPtrT() noexcept = default;
    CPRefPtrT(T* object) : CPRefPtr(object) {} // NOLINT: implicit, as a raw pointer
    CPRefPtrT(const CPRefPtrT& other) = default;

    CPRefPtrT& operator=(T* object)
    {
        CPRefPtr::operator=(object);
        return *this;
    }
    CPRefPtrT& operator=(const CPRefPtrT& other)
    {
        CPRefPtr::operator=(other);
        return *this;
    }

    T* Get() const { return static_cast<T*>(CPRefPtr::Get()); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
};
