#pragma once
// Flip-book texture ("anim"): the texture is a grid of columns x rows cells,
// shown one after the other at the given frames per second, row by row. The
// first texture coordinates of each vertex are mapped into the cell of the
// moment. Fewer than one column or row count as one, so every cell has a
// finite size.

#include "Render/PVertexEffect.h"

#include <cstdint>

class CPAnimEffect : public CPVertexEffect
{
public:
    static constexpr int kMaximumCells = 4096; // per row and per column

    CPAnimEffect(int columns, int rows, float framesPerSecond);

    void Update(float seconds) override;
    void Apply(CPRenderVertex* destination, const CPRenderVertex* source, int count) override;
    std::unique_ptr<CPVertexEffect> Clone() const override;

    int GetColumns() const { return m_columns; }
    int GetRows() const { return m_rows; }
    std::int64_t GetFrameCount() const { return m_frameCount; }
    std::int64_t GetFrame() const { return m_frame; }
    // Top-left corner of the frame's cell.
    D3DXVECTOR2 GetOrigin(std::int64_t frame) const;

private:
    int m_columns;
    int m_rows;
    float m_framesPerSecond;
    float m_cellWidth;
    float m_cellHeight;
    std::int64_t m_frameCount;
    double m_time = 0.0;
    std::int64_t m_frame = 0;
};
