#pragma once
// A test object that records the calls made on it and counts its destruction.

#include "core/PObject.h"

#include <string>

class CountingObject : public CPObject
{
public:
    explicit CountingObject(int* destroyed = nullptr) : m_destroyed(destroyed) {}
    ~CountingObject() override
    {
        if (m_destroyed != nullptr)
            ++*m_destroyed;
    }
    CountingObject(const CountingObject&) = default;
    CountingObject& operator=(const CountingObject&) = default;

    void AddRef() override
    {
        calls += 'A';
        CPObject::AddRef();
    }
    void Release() override
    {
        calls += 'R';
        CPObject::Release();
    }
    unsigned int GetInstanceSize() const override { return sizeof(CountingObject); }
    std::string GetTypeName() const override { return "CountingObject"; }

    // "A" for each AddRef and "R" for each Release, in call order.
    std::string calls;

private:
    int* m_destroyed;
};
