#include "Render/PAnimEffect.h"

#include "core/Globals.h"

#include <algorithm>
#include <cmath>

namespace
{
int CellCount(int count)
{
    return std::clamp(count, 1, CPAnimEffect::kMaximumCells);
}
} // namespace

CPAnimEffect::CPAnimEffect(int columns, int rows, float framesPerSecond)
    : m_columns(CellCount(columns)), m_rows(CellCount(rows)), m_framesPerSecond(framesPerSecond),
      m_cellWidth(1.0f / static_cast<float>(m_columns)),
      m_cellHeight(1.0f / static_cast<float>(m_rows)),
      m_frameCount(static_cast<std::int64_t>(m_columns) * m_rows)
{
}

void CPAnimEffect::Update(float seconds)
{
    m_time += seconds;
    const double frames =
        std::fmod(std::trunc(m_time * m_framesPerSecond), static_cast<double>(m_frameCount));
    if (std::isnan(frames))
        m_frame = 0;
    else
        m_frame = static_cast<std::int64_t>(frames < 0.0 ? frames + m_frameCount : frames);
}

D3DXVECTOR2 CPAnimEffect::GetOrigin(std::int64_t frame) const
{
    const std::int64_t row = frame / m_columns;
    const std::int64_t column = frame % m_columns;
    return {static_cast<float>(column) * m_cellWidth, static_cast<float>(row) * m_cellHeight};
}

void CPAnimEffect::Apply(CPRenderVertex* destination, const CPRenderVertex* source, int count)
{
    Update(g_FrameTime);
    const D3DXVECTOR2 origin = GetOrigin(m_frame);
    for (int i = 0; i < count; ++i)
    {
        CPRenderVertex vertex = source[i];
        vertex.texture0.x = origin.x + m_cellWidth * vertex.texture0.x;
        vertex.texture0.y = origin.y + m_cellHeight * vertex.texture0.y;
        destination[i] = vertex;
    }
}

std::unique_ptr<CPVertexEffect> CPAnimEffect::Clone() const
{
    return std::make_unique<CPAnimEffect>(*this);
}
