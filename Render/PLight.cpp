/*
 * Keeps a light record and a weak link to its carrier, and refreshes the record's position from
 * that carrier whenever the record is requested.
 */
#include "Render/PLight.h"

#include "core/PGameObject.h"

CPLight::CPLight() = default;

unsigned int CPLight::GetInstanceSize() const
{
    return sizeof(CPLight);
}

std::string CPLight::GetTypeName() const
{
    return "CPLight";
}

CPRefPtrT<CPRenderNode> CPLight::CopyFor(CPGameObject* owner) const
{
    auto* copy = new CPLight;
    copy->m_light = m_light;
    copy->SetOwner(owner);
    return copy;
}

const D3DLIGHT9* CPLight::GetLightRecord()
{
    if (const CPGameObject* owner = GetOwner())
    {
        const D3DXMATRIX& world = owner->GetWorldMatrix();
        // Only the position follows the owner; a direction in the record stays as loaded.
        m_light.Position = {world._41, world._42, world._43};
    }
    return &m_light;
}

void CPLight::SetOwner(CPGameObject* owner)
{
    m_owner = owner;
}

CPGameObject* CPLight::GetOwner() const
{
    return m_owner.Get();
}
