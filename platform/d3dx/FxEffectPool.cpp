/*
 * Keeps one FxValue per shared parameter name; the first declaration fixes its shape, and a later
 * mismatch gets null, leaving the entry unchanged.
 */
#include "platform/d3dx/FxEffectPool.h"

std::shared_ptr<FxValue> FxEffectPool::Share(const FxParameterDeclaration& declaration)
{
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
