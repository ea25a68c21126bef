/*
 * Gives all vertices of a call one fading alpha; Apply advances the fade by the global frame time
 * itself, so a further Apply or Update in the same frame speeds it up.
 */
#include "Render/PFadeEffect.h"

#include "core/Globals.h"

namespace
{
constexpr D3DCOLOR kWhite = 0x00FFFFFF;
}

CPFadeEffect::CPFadeEffect(float rate) : m_rate(rate) {}

void CPFadeEffect::Update(float seconds)
{
    // At rate 100, half a second takes 255 to 205.
    const float alpha = m_alpha - seconds * m_rate;
    if (!(alpha > 0.0f)) // also for NaN
        m_alpha = 0.0f;
    else
        m_alpha = alpha < kOpaque ? alpha : kOpaque;
}

void CPFadeEffect::Apply(CPRenderVertex* destination, const CPRenderVertex* source, int count)
{
    Update(g_FrameTime);
    const D3DCOLOR colour = (static_cast<D3DCOLOR>(m_alpha) << 24) | kWhite;
    for (int i = 0; i < count; ++i)
    {
        CPRenderVertex vertex = source[i];
        vertex.diffuse = colour;
        destination[i] = vertex;
    }
}

std::unique_ptr<CPVertexEffect> CPFadeEffect::Clone() const
{
    return std::make_unique<CPFadeEffect>(*this);
}
