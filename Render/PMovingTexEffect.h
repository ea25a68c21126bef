#pragma once
// Scrolling texture ("movingtex"): the first texture coordinates move by an
// offset that grows by the speeds every second and is kept within 0..1. The
// offsets start at one random draw times the speeds.

#include "Render/PVertexEffect.h"

class CPMovingTexEffect : public CPVertexEffect
{
public:
    CPMovingTexEffect(float uSpeed, float vSpeed);

    void Update(float seconds) override;
    void Apply(CPRenderVertex* destination, const CPRenderVertex* source, int count) override;
    std::unique_ptr<CPVertexEffect> Clone() const override;

    float GetUOffset() const { return m_uOffset; }
    float GetVOffset() const { return m_vOffset; }

    // An offset above 1 less whole units down to (0, 1], one below 0 plus
    // whole units up to [0, 1); 0..1 stays; anything not finite becomes 0.
    static float WrapOffset(float offset);

private:
    float m_uSpeed;
    float m_vSpeed;
    float m_uOffset;
    float m_vOffset;
};
