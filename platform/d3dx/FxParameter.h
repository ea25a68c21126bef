#pragma once
// A parameter of an effect: its declaration and its value, which a shared
// parameter holds in common with the other effects of its pool.

#include "platform/d3dx/FxHandle.h"
#include "platform/d3dx/FxValue.h"

#include <memory>

class FxParameter final : public FxHandle
{
public:
    FxParameter(const FxParameterDeclaration& declaration, std::shared_ptr<FxValue> value);

    const FxParameterDeclaration& Declaration() const { return m_declaration; }
    FxValue& Value() { return *m_value; }
    const std::shared_ptr<FxValue>& SharedValue() const { return m_value; }
    void Describe(D3DXPARAMETER_DESC* desc) const;

private:
    FxParameterDeclaration m_declaration;
    std::shared_ptr<FxValue> m_value;
};
