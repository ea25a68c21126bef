/*
 * Scales each source vertex's alpha by one sine-driven value per call. Apply advances the phase by
 * the global frame time before it uses the value, and a clone copies the phase, so it starts in
 * step with its original.
 */
#include "Render/PFlickEffect.h"

#include "core/Globals.h"
#include "core/Int32Conversion.h"
#include "core/Random.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr D3DCOLOR kWhite = 0x00FFFFFF;
constexpr double kByteScale = 0.003921569; // 1 / 255

D3DCOLOR ScaledAlpha(D3DCOLOR colour, int value)
{
    // An alpha of 200 with value 128 gives about 100.4, stored as 100.
    const double alpha = static_cast<double>(colour >> 24) * value * kByteScale;
    return static_cast<D3DCOLOR>(std::clamp(TruncateToInt32(alpha), 0, 255));
}
} // namespace

// Limits 100 and 200 give amplitude 50 and base 150. The base reads m_amplitude, so that field
// must stay declared before m_base.
CPFlickEffect::CPFlickEffect(float frequency, int minimum, int maximum)
    : m_frequency(frequency),
      m_amplitude(static_cast<float>((static_cast<double>(maximum) - minimum) * 0.5)),
      m_base(static_cast<unsigned char>(minimum + TruncateToInt32(m_amplitude))),
      m_phase(static_cast<float>(EngineRand()))
{
}

void CPFlickEffect::Update(float seconds)
{
    m_phase += seconds;
    m_value = TruncateToInt32(std::sin(m_phase * m_frequency) * m_amplitude + m_base);
}

void CPFlickEffect::Apply(CPRenderVertex* destination, const CPRenderVertex* source, int count)
{
    Update(g_FrameTime);
    for (int i = 0; i < count; ++i)
    {
        CPRenderVertex vertex = source[i];
        vertex.diffuse = (ScaledAlpha(source[i].diffuse, m_value) << 24) | kWhite;
        destination[i] = vertex;
    }
}

std::unique_ptr<CPVertexEffect> CPFlickEffect::Clone() const
{
    return std::make_unique<CPFlickEffect>(*this);
}
