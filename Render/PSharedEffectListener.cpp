/*
 * Passes device loss and reset on to one D3DX effect.
 */
#include "Render/PSharedEffectListener.h"

void CPSharedEffectListener::OnLostDevice()
{
    m_effect->OnLostDevice();
}

void CPSharedEffectListener::OnResetDevice()
{
    m_effect->OnResetDevice();
}
