#pragma once
// Holds one COM reference for a test and releases it at the end of scope.

template <class Interface> class ComRef
{
public:
    ComRef() = default;
    explicit ComRef(Interface* object) : m_object(object) {}
    ~ComRef() { Reset(); }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    ComRef(ComRef&& other) noexcept : m_object(other.m_object) { other.m_object = nullptr; }
    ComRef& operator=(ComRef&&) = delete;

    Interface* Get() const { return m_object; }
    Interface* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

    // The slot to receive a new reference; the old one is released first.
    Interface** Out()
    {
        Reset();
        return &m_object;
    }

    void Reset()
    {
        if (m_object != nullptr)
        {
            m_object->Release();
            m_object = nullptr;
        }
    }

private:
    Interface* m_object = nullptr;
};
