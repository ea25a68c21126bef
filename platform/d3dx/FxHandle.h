#pragma once
// The objects that effect handles (D3DXHANDLE) point at: parameters,
// techniques and passes. Every live one is known, so that a handle can be
// told from a name string, and a handle of another effect can be matched by
// name.

#include "platform/d3dx/D3DX9Effect.h"

#include <string>

class FxHandle
{
public:
    explicit FxHandle(std::string name);
    virtual ~FxHandle();
    FxHandle(const FxHandle&) = delete;
    FxHandle& operator=(const FxHandle&) = delete;

    D3DXHANDLE Handle() const { return reinterpret_cast<D3DXHANDLE>(this); }
    const std::string& Name() const { return m_name; }
    // The name as descriptions give it: null when empty.
    LPCSTR DescriptionName() const { return m_name.empty() ? nullptr : m_name.c_str(); }

    // The live object a handle points at, or null when it is not one.
    static FxHandle* Find(D3DXHANDLE handle);

private:
    std::string m_name;
};
