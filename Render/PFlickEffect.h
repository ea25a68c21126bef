#pragma once
// Flickering ("flick"): the vertices turn white with their alpha scaled by a
// value that swings along a sine of the given frequency between the minimum
// and the maximum. The phase starts at a random draw. Alphas stay within
// 0..255 whatever the limits.

#include "Render/PVertexEffect.h"

class CPFlickEffect : public CPVertexEffect
{
public:
    CPFlickEffect(float frequency, int minimum, int maximum);

    void Update(float seconds) override;
    void Apply(CPRenderVertex* destination, const CPRenderVertex* source, int count) override;
    std::unique_ptr<CPVertexEffect> Clone() const override;

    // The alpha factor, 0..255 for limits within 0..255.
    int GetValue() const { return m_value; }
    float GetPhase() const { return m_phase; }

private:
    float m_frequency;
    float m_amplitude;
    unsigned char m_base;
    float m_phase;
    int m_value = 0xFFFFFF;
};
