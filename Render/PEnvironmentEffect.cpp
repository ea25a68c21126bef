/*
 * Writes second texture coordinates computed from each vertex's position and normal and passes the
 * other vertex fields through unchanged.
 */
#include "Render/PEnvironmentEffect.h"

#include <cmath>

namespace
{
constexpr float kNormalFactor = 0.5f;
}

CPEnvironmentEffect::CPEnvironmentEffect(float scale) : m_scale(scale) {}

void CPEnvironmentEffect::Apply(CPRenderVertex* destination, const CPRenderVertex* source,
                                int count)
{
    for (int i = 0; i < count; ++i)
    {
        CPRenderVertex vertex = source[i];
        // With scale 4, a position x of 10 and a normal x of 1 give 10 / 4 + 0.5 = 3.
        vertex.texture1.x = PositionTerm(vertex.position.x) + vertex.normal.x * kNormalFactor;
        vertex.texture1.y = PositionTerm(vertex.position.y) + vertex.normal.y * kNormalFactor;
        destination[i] = vertex;
    }
}

std::unique_ptr<CPVertexEffect> CPEnvironmentEffect::Clone() const
{
    return std::make_unique<CPEnvironmentEffect>(*this);
}

float CPEnvironmentEffect::PositionTerm(float coordinate) const
{
    // The comparison is negated so that a NaN scale fails it too; a negative scale is judged by
    // its magnitude.
    if (!(std::fabs(m_scale) >= kMinScale) || !std::isfinite(m_scale))
        return 0.0f;
    const float term = coordinate / m_scale;
    return std::isfinite(term) ? term : 0.0f;
}
