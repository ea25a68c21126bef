#pragma once
// What the effect reader takes from effect text: the parameters and the
// techniques with their passes.

#include "platform/d3dx/D3DX9Effect.h"

#include <string>
#include <vector>

struct FxParameterDeclaration
{
    std::string name;
    std::string semantic;
    D3DXPARAMETER_CLASS parameterClass = D3DXPC_SCALAR;
    D3DXPARAMETER_TYPE type = D3DXPT_FLOAT;
    UINT rows = 1;
    UINT columns = 1;
    UINT elements = 0;
    UINT annotations = 0;
    bool shared = false;
    // The numbers (true 1, false 0) of the initial value, in order.
    std::vector<float> initialNumbers;
    std::string initialString;
};

struct FxPassDeclaration
{
    std::string name;
    UINT annotations = 0;
};

struct FxTechniqueDeclaration
{
    std::string name;
    UINT annotations = 0;
    std::vector<FxPassDeclaration> passes;
};

struct FxEffectText
{
    std::vector<FxParameterDeclaration> parameters;
    std::vector<FxTechniqueDeclaration> techniques;
};
