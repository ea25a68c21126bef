#pragma once
// Tells the effect manager's shared effect of a device loss and reset. The
// shared effect outlives the effect that loaded it, so once that effect ends
// nothing else would tell it.

#include "Render/PDeviceListener.h"
#include "platform/d3dx/D3DX9Effect.h"

class CPSharedEffectListener : public CPDeviceListener
{
public:
    // The manager holds the reference to `effect` and ends the listener first.
    explicit CPSharedEffectListener(ID3DXEffect* effect) : m_effect(effect) {}

    void OnLostDevice() override;
    void OnResetDevice() override;

private:
    ID3DXEffect* m_effect;
};
