/*
 * Builds one pass object per declared pass and looks passes up by index, name or handle, giving
 * null when nothing matches. The technique owns its passes, so returned pointers die with it.
 */
#include "platform/d3dx/FxTechnique.h"

FxTechnique::FxTechnique(const FxTechniqueDeclaration& declaration)
    : FxHandle(declaration.name), m_annotations(declaration.annotations)
{
    for (const FxPassDeclaration& pass : declaration.passes)
    {
        m_passes.push_back(std::make_unique<FxPass>(pass));
    }
}

FxPass* FxTechnique::Pass(UINT index) const
{
    return index < m_passes.size() ? m_passes[index].get() : nullptr;
}

FxPass* FxTechnique::PassByName(const std::string& name) const
{
    for (const auto& pass : m_passes)
    {
        if (pass->Name() == name)
        {
            return pass.get();
        }
    }
    return nullptr;
}

FxPass* FxTechnique::FindPass(D3DXHANDLE handle) const
{
    if (handle == nullptr)
    {
        return nullptr;
    }
    // A known handle that belongs elsewhere gives null; only an unknown one is read as a pass
    // name.
    if (FxHandle* known = FxHandle::Find(handle))
    {
        for (const auto& pass : m_passes)
        {
            if (pass.get() == known)
            {
                return pass.get();
            }
        }
        return nullptr;
    }
    return PassByName(handle);
}
