#pragma once
// A device recorder for tests: keeps every draw and clear record the device
// hands it, in the order of the calls, until told to drop them. Install it
// with D3DDevice::SetRecorder; it must outlive its installation.

#include "platform/d3d9/D3DDeviceRecorder.h"

#include <vector>

class D3DDrawRecorder final : public D3DDeviceRecorder
{
public:
    void OnDraw(const D3DDrawRecord& record) override;
    void OnClear(const D3DClearRecord& record) override;

    const std::vector<D3DDrawRecord>& Draws() const { return m_draws; }
    const std::vector<D3DClearRecord>& Clears() const { return m_clears; }
    void DropRecords();

private:
    std::vector<D3DDrawRecord> m_draws;
    std::vector<D3DClearRecord> m_clears;
};
