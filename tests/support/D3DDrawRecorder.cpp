/*
 * Appends a copy of each device record to one of two lists; the order between a draw and a clear
 * is not kept.
 */
#include "tests/support/D3DDrawRecorder.h"

void D3DDrawRecorder::OnDraw(const D3DDrawRecord& record)
{
    m_draws.push_back(record);
}

void D3DDrawRecorder::OnClear(const D3DClearRecord& record)
{
    m_clears.push_back(record);
}

void D3DDrawRecorder::DropRecords()
{
    m_draws.clear();
    m_clears.clear();
}
