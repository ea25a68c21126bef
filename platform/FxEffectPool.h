#pragma once
// The effect pool: the values of shared parameters, one per name, seen by
// every effect made with the pool.

#include "platform/FxValue.h"

#include <map>
#include <memory>
#include <string>

class FxEffectPool final : public ID3DXEffectPool
{
public:
    FxEffectPool() = default;
    FxEffectPool(const FxEffectPool&) = delete;
    FxEffectPool& operator=(const FxEffectPool&) = delete;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // The pool's value for a shared declaration, made from the declaration
    // when the name is new; null when the name is shared with another shape.
    std::shared_ptr<FxValue> Share(const FxParameterDeclaration& declaration);
    std::size_t SharedCount() const { return m_values.size(); }

    // The stand-in pool behind an interface pointer, or null.
    static FxEffectPool* From(ID3DXEffectPool* pool);

private:
    ~FxEffectPool() = default;

    ULONG m_references = 1;
    std::map<std::string, std::shared_ptr<FxValue>> m_values;
};
