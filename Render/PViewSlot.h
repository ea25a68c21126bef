#pragma once
// The renderer's camera and matrix under one view key. A slot is made the
// first time its key is used and counts every camera or matrix stored in it.

#include "Render/PBaseCamera.h"
#include "core/PRefPtr.h"
#include "platform/d3dx/D3DX9Math.h"

#include <string>
#include <unordered_map>

struct CPViewSlot
{
    static constexpr std::size_t kFrameDataBuckets = 100;

    CPViewSlot() { frameData.reserve(kFrameDataBuckets); }

    int frameValue = -1; // kept for the frame draw; no engine operation uses it
    int useCount = 0;
    int frameFlags = 0; // kept for the frame draw; no engine operation uses it
    int key = 0;
    CPRefPtrT<CPBaseCamera> camera;
    bool matrixSet = false;
    D3DXMATRIX matrix;
    // Objects the frame draw keeps with the slot; no engine operation fills it.
    std::unordered_map<std::string, CPRefPtr> frameData;
};
