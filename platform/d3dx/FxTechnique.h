#pragma once
// A technique of an effect and its passes, each reachable by handle.

#include "platform/d3dx/FxEffectText.h"
#include "platform/d3dx/FxHandle.h"

#include <memory>
#include <vector>

class FxPass final : public FxHandle
{
public:
    explicit FxPass(const FxPassDeclaration& declaration)
        : FxHandle(declaration.name), m_annotations(declaration.annotations)
    {
    }

    UINT Annotations() const { return m_annotations; }

private:
    UINT m_annotations;
};

class FxTechnique final : public FxHandle
{
public:
    explicit FxTechnique(const FxTechniqueDeclaration& declaration);

    UINT PassCount() const { return static_cast<UINT>(m_passes.size()); }
    FxPass* Pass(UINT index) const;
    FxPass* PassByName(const std::string& name) const;
    // The pass behind a handle of this technique (or a pass name), or null.
    FxPass* FindPass(D3DXHANDLE handle) const;
    UINT Annotations() const { return m_annotations; }

private:
    UINT m_annotations;
    std::vector<std::unique_ptr<FxPass>> m_passes;
};
