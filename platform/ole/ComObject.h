#pragma once
// Reference counting for the platform's own COM objects: the count starts at
// one, the object deletes itself when it reaches zero, and QueryInterface
// answers IID_IUnknown only.

#include "platform/ole/Ole.h"

template <class Interface> class ComObject : public Interface
{
public:
    ComObject() = default;
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (object == nullptr)
            return E_POINTER;
        if (riid != IID_IUnknown)
        {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = static_cast<IUnknown*>(this);
        AddRef();
        return S_OK;
    }

    ULONG AddRef() override { return ++m_references; }

    ULONG Release() override
    {
        const ULONG remaining = --m_references;
        if (remaining == 0)
            delete this;
        return remaining;
    }

    ULONG References() const { return m_references; }

protected:
    virtual ~ComObject() = default;

private:
    ULONG m_references = 1;
};
