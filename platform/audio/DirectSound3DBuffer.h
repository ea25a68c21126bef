#pragma once
// The 3D interface of a DirectSound buffer made with DSBCAPS_CTRL3D. It holds
// a reference on its buffer and keeps the parameters in it; deferred settings
// take effect at once (there is no listener to commit them).

#include "platform/audio/DSound.h"
#include "platform/ole/ComObject.h"

class DirectSoundBuffer;

class DirectSound3DBuffer final : public ComObject<IDirectSound3DBuffer>
{
public:
    explicit DirectSound3DBuffer(DirectSoundBuffer* buffer);

    HRESULT QueryInterface(REFIID riid, void** object) override;
    HRESULT GetAllParameters(LPDS3DBUFFER parameters) override;
    HRESULT GetConeAngles(LPDWORD insideAngle, LPDWORD outsideAngle) override;
    HRESULT GetConeOrientation(LPD3DVECTOR orientation) override;
    HRESULT GetConeOutsideVolume(LPLONG volume) override;
    HRESULT GetMaxDistance(D3DVALUE* distance) override;
    HRESULT GetMinDistance(D3DVALUE* distance) override;
    HRESULT GetMode(LPDWORD mode) override;
    HRESULT GetPosition(LPD3DVECTOR position) override;
    HRESULT GetVelocity(LPD3DVECTOR velocity) override;
    HRESULT SetAllParameters(LPCDS3DBUFFER parameters, DWORD apply) override;
    HRESULT SetConeAngles(DWORD insideAngle, DWORD outsideAngle, DWORD apply) override;
    HRESULT SetConeOrientation(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override;
    HRESULT SetConeOutsideVolume(LONG volume, DWORD apply) override;
    HRESULT SetMaxDistance(D3DVALUE distance, DWORD apply) override;
    HRESULT SetMinDistance(D3DVALUE distance, DWORD apply) override;
    HRESULT SetMode(DWORD mode, DWORD apply) override;
    HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override;
    HRESULT SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override;

private:
    ~DirectSound3DBuffer() override;

    const DS3DBUFFER& Parameters() const;
    // Checks the parameters and the apply flag as DirectSound does, then stores them.
    HRESULT Store(const DS3DBUFFER& parameters, DWORD apply);

    DirectSoundBuffer* m_buffer;
};
