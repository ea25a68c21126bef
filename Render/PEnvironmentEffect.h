#pragma once
// Environment mapping ("environment"): the second texture coordinates follow
// the vertex position divided by the scale plus half the normal. It has no
// clock of its own. A scale nearer 0 than kMinScale (or one that is not
// finite) leaves the position out, and so does a quotient too large for a
// float, so no coordinate is ever infinite.

#include "Render/PVertexEffect.h"

class CPEnvironmentEffect : public CPVertexEffect
{
public:
    static constexpr float kMinScale = 1.0e-3f;

    explicit CPEnvironmentEffect(float scale);

    void Update(float) override {}
    void Apply(CPRenderVertex* destination, const CPRenderVertex* source, int count) override;
    std::unique_ptr<CPVertexEffect> Clone() const override;

    float GetScale() const { return m_scale; }

private:
    float PositionTerm(float coordinate) const;

    float m_scale;
};
