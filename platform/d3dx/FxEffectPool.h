#pragma once
// The effect pool: the values of shared parameters, one per name, seen by
// every effect made with the pool.

#include "platform/d3dx/FxValue.h"
#include "platform/ole/ComObject.h"

#include <map>
#include <memory>
#include <string>

class FxEffectPool final : public ComObject<ID3DXEffectPool>
{
public:
    FxEffectPool() = default;
    FxEffectPool(const FxEffectPool&) = delete;
    FxEffectPool& operator=(const FxEffectPool&) = delete;

    // The pool's value for a shared declaration, made from the declaration
    // when the name is new; null when the name is shared with another shape.
    std::shared_ptr<FxValue> Share(const FxParameterDeclaration& declaration);
    std::size_t SharedCount() const { return m_values.size(); }

    // The stand-in pool behind an interface pointer, or null.
    static FxEffectPool* From(ID3DXEffectPool* pool);

private:
    ~FxEffectPool() = default;

    std::map<std::string, std::shared_ptr<FxValue>> m_values;
};
