/*
 * Hands effects one common value object per shared parameter name and keeps it in a map for as
 * long as the pool is referenced.
 */
#include "platform/FxEffectPool.h"

HRESULT FxEffectPool::QueryInterface(REFIID riid, void** object)
{
    if (object == nullptr)
    {
        return E_POINTER;
    }
    if (riid != IID_IUnknown)
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    *object = static_cast<IUnknown*>(this);
    AddRef();
    return S_OK;
}

ULONG FxEffectPool::AddRef()
{
    return ++m_references;
}

ULONG FxEffectPool::Release()
{
    const ULONG remaining = --m_references;
    if (remaining == 0)
    {
        delete this;
    }
    return remaining;
}

std::shared_ptr<FxValue> FxEffectPool::Share(const FxParameterDeclaration& declaration)
{
    // A new name enters with a null value, filled at once below; a known name keeps its first
    // value, and a declaration of another shape gets null.
    auto [entry, made] = m_values.try_emplace(declaration.name);
    if (made)
    {
        entry->second = std::make_shared<FxValue>(declaration);
    }
    return entry->second->SameShape(declaration) ? entry->second : nullptr;
}

FxEffectPool* FxEffectPool::From(ID3DXEffectPool* pool)
{
    return dynamic_cast<FxEffectPool*>(pool);
}
