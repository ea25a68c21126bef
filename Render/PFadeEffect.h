#pragma once
// Fading ("fade"): the vertices turn white with an alpha that starts at 255
// and falls by the rate every second. The alpha stays within 0..255 whatever
// the rate, so a negative rate fades in up to 255.

#include "Render/PVertexEffect.h"

class CPFadeEffect : public CPVertexEffect
{
public:
    static constexpr float kOpaque = 255.0f;

    explicit CPFadeEffect(float rate);

    void Update(float seconds) override;
    void Apply(CPRenderVertex* destination, const CPRenderVertex* source, int count) override;
    std::unique_ptr<CPVertexEffect> Clone() const override;
    void Reset() override { m_alpha = kOpaque; }

    float GetAlpha() const { return m_alpha; }

private:
    float m_rate;
    float m_alpha = kOpaque;
};
