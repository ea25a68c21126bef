/*
 * Shifts the first texture coordinates of vertices by two offsets kept between calls. Apply
 * advances the offsets by the global frame time before it writes, so two calls in one frame scroll
 * twice.
 */
#include "Render/PMovingTexEffect.h"

#include "core/Globals.h"
#include "core/Random.h"

#include <cmath>

CPMovingTexEffect::CPMovingTexEffect(float uSpeed, float vSpeed)
    : m_uSpeed(uSpeed), m_vSpeed(vSpeed)
{
    const auto draw = static_cast<float>(EngineRand());
    m_uOffset = draw * uSpeed;
    m_vOffset = draw * vSpeed;
}

float CPMovingTexEffect::WrapOffset(float offset)
{
    if (!std::isfinite(offset))
        return 0.0f;
    if (offset > 1.0f)
    {
        // A whole number of units leaves 0 and is returned as 1: 2.25 gives 0.25, but 2.0 gives
        // 1.0.
        const float rest = std::fmod(offset, 1.0f);
        return rest == 0.0f ? 1.0f : rest;
    }
    if (offset < 0.0f)
    {
        // fmod keeps the sign, so -1.25 leaves -0.25 and wraps to 0.75.
        const float rest = std::fmod(offset, 1.0f);
        return rest < 0.0f ? rest + 1.0f : 0.0f;
    }
    return offset;
}

void CPMovingTexEffect::Update(float seconds)
{
    m_uOffset = WrapOffset(m_uOffset + seconds * m_uSpeed);
    m_vOffset = WrapOffset(m_vOffset + seconds * m_vSpeed);
}

void CPMovingTexEffect::Apply(CPRenderVertex* destination, const CPRenderVertex* source, int count)
{
    Update(g_FrameTime);
    for (int i = 0; i < count; ++i)
    {
        CPRenderVertex vertex = source[i];
        vertex.texture0.x += m_uOffset;
        vertex.texture0.y += m_vOffset;
        destination[i] = vertex;
    }
}

std::unique_ptr<CPVertexEffect> CPMovingTexEffect::Clone() const
{
    return std::make_unique<CPMovingTexEffect>(*this);
}
