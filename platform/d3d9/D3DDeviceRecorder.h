#pragma once
// Receives the draw and clear calls that a device carries out while the
// recorder is installed (D3DDevice::SetRecorder). The device builds a record
// only for an installed recorder and keeps none itself: whatever is kept, the
// recorder keeps.

#include "platform/d3d9/D3DClearRecord.h"
#include "platform/d3d9/D3DDrawRecord.h"

class D3DDeviceRecorder
{
public:
    virtual ~D3DDeviceRecorder() = default;

    // A draw that succeeded on an operational device, with the state it was made in.
    virtual void OnDraw(const D3DDrawRecord& record) = 0;
    // A clear that succeeded on an operational device.
    virtual void OnClear(const D3DClearRecord& record) = 0;
};
