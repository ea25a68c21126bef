#pragma once
// Environment mapping ("environment"): the second texture coordinates follow
// the vertex position divided by the scale plus half the normal. It has no
// clock of its own. A scale of 0 (or one that is not finite) leaves the
// position out, so no coordinate is ever infinite.

#include "Render/PVertexEffect.h"

class CPEnvironmentEffect : public CPVertexEffect
{
public:
    explicit CPEnvironmentEffect(float scale);

    void Update(float) override {}
    void Apply(CPRenderVertex* destination, const CPRenderVertex* source, int count) override;
    std::unique_ptr<CPVertexEffect> Clone() const override;

    float GetScale() const { return m_scale; }

private:
    float PositionTerm(float coordinate) const;

    float m_scale;
};
