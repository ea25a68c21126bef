/*
 * Presents a sound buffer's 3D settings as a COM interface of its own. The settings live in the
 * sound buffer, so this object holds just a counted pointer and several 3D interfaces on one
 * buffer agree with each other. A getter reads the buffer's current set. A setter for a single
 * property copies that set, changes its part and passes the whole to Store, which checks it and
 * hands it to the buffer to keep and to apply to its OpenAL source.
 */
#include "platform/audio/DirectSound3DBuffer.h"

#include "platform/audio/DirectSoundBuffer.h"

#include <cmath>

namespace
{

bool IsFinite(const D3DVECTOR& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Checks the set as a whole. The finite tests matter because an infinite distance would pass the
// comparison with zero, and a NaN position has no range test to stop it. A cone angle of 360
// passes and 361 fails.
bool AreValid(const DS3DBUFFER& p)
{
    return IsFinite(p.vPosition) && IsFinite(p.vVelocity) && IsFinite(p.vConeOrientation) &&
           p.dwInsideConeAngle <= DS3D_MAXCONEANGLE && p.dwOutsideConeAngle <= DS3D_MAXCONEANGLE &&
           p.lConeOutsideVolume >= DSBVOLUME_MIN && p.lConeOutsideVolume <= DSBVOLUME_MAX &&
           std::isfinite(p.flMinDistance) && std::isfinite(p.flMaxDistance) &&
           p.flMinDistance > 0.0f && p.flMaxDistance > 0.0f && p.dwMode <= DS3DMODE_DISABLE;
}

template <class T> HRESULT Give(T* destination, const T& value)
{
    if (destination == nullptr)
        return DSERR_INVALIDPARAM;
    *destination = value;
    return DS_OK;
}

} // namespace

// The reference taken here keeps the sound buffer alive when the caller releases it before its 3D
// interface. The buffer must not be null.
DirectSound3DBuffer::DirectSound3DBuffer(DirectSoundBuffer* buffer) : m_buffer(buffer)
{
    m_buffer->AddRef();
}

DirectSound3DBuffer::~DirectSound3DBuffer()
{
    m_buffer->Release();
}

// Only the 3D interface is answered here. Other requests, IUnknown included, go to the sound
// buffer, so both interfaces report the same IUnknown, which COM uses to tell objects apart.
HRESULT DirectSound3DBuffer::QueryInterface(REFIID riid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    if (riid == IID_IDirectSound3DBuffer)
    {
        AddRef();
        *object = static_cast<IDirectSound3DBuffer*>(this);
        return S_OK;
    }
    return m_buffer->QueryInterface(riid, object);
}

const DS3DBUFFER& DirectSound3DBuffer::Parameters() const
{
    return m_buffer->Parameters3D();
}

HRESULT DirectSound3DBuffer::Store(const DS3DBUFFER& parameters, DWORD apply)
{
    // Nothing is stored unless the flag and the whole set pass, so a failed setter leaves the
    // earlier settings in force.
    if ((apply != DS3D_IMMEDIATE && apply != DS3D_DEFERRED) || !AreValid(parameters))
        return DSERR_INVALIDPARAM;
    m_buffer->SetParameters3D(parameters);
    return DS_OK;
}

HRESULT DirectSound3DBuffer::GetAllParameters(LPDS3DBUFFER parameters)
{
    // The caller fills in dwSize before the call. The copy then overwrites it with the same value,
    // since the buffer keeps its own dwSize at the size of the structure.
    if (parameters == nullptr || parameters->dwSize != sizeof(DS3DBUFFER))
        return DSERR_INVALIDPARAM;
    *parameters = Parameters();
    return DS_OK;
}

HRESULT DirectSound3DBuffer::GetConeAngles(LPDWORD insideAngle, LPDWORD outsideAngle)
{
    // Either pointer may be null when the caller wants one angle, but not both.
    if (insideAngle == nullptr && outsideAngle == nullptr)
        return DSERR_INVALIDPARAM;
    if (insideAngle != nullptr)
        *insideAngle = Parameters().dwInsideConeAngle;
    if (outsideAngle != nullptr)
        *outsideAngle = Parameters().dwOutsideConeAngle;
    return DS_OK;
}

HRESULT DirectSound3DBuffer::GetConeOrientation(LPD3DVECTOR orientation)
{
    return Give(orientation, Parameters().vConeOrientation);
}

HRESULT DirectSound3DBuffer::GetConeOutsideVolume(LPLONG volume)
{
    return Give(volume, Parameters().lConeOutsideVolume);
}

HRESULT DirectSound3DBuffer::GetMaxDistance(D3DVALUE* distance)
{
    return Give(distance, Parameters().flMaxDistance);
}

HRESULT DirectSound3DBuffer::GetMinDistance(D3DVALUE* distance)
{
    return Give(distance, Parameters().flMinDistance);
}

HRESULT DirectSound3DBuffer::GetMode(LPDWORD mode)
{
    return Give(mode, Parameters().dwMode);
}

HRESULT DirectSound3DBuffer::GetPosition(LPD3DVECTOR position)
{
    return Give(position, Parameters().vPosition);
}

HRESULT DirectSound3DBuffer::GetVelocity(LPD3DVECTOR velocity)
{
    return Give(velocity, Parameters().vVelocity);
}

HRESULT DirectSound3DBuffer::SetAllParameters(LPCDS3DBUFFER parameters, DWORD apply)
{
    if (parameters == nullptr || parameters->dwSize != sizeof(DS3DBUFFER))
        return DSERR_INVALIDPARAM;
    return Store(*parameters, apply);
}

HRESULT DirectSound3DBuffer::SetConeAngles(DWORD insideAngle, DWORD outsideAngle, DWORD apply)
{
    // Both angles stand or fall together: with 90 and 400, Store refuses the copy and the old
    // inside angle stays as well.
    DS3DBUFFER changed = Parameters();
    changed.dwInsideConeAngle = insideAngle;
    changed.dwOutsideConeAngle = outsideAngle;
    return Store(changed, apply);
}

HRESULT DirectSound3DBuffer::SetConeOrientation(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply)
{
    DS3DBUFFER changed = Parameters();
    // The vector is neither normalised nor checked for length. OpenAL takes a zero direction as a
    // source that radiates equally all round.
    changed.vConeOrientation = {x, y, z};
    return Store(changed, apply);
}

HRESULT DirectSound3DBuffer::SetConeOutsideVolume(LONG volume, DWORD apply)
{
    DS3DBUFFER changed = Parameters();
    changed.lConeOutsideVolume = volume;
    return Store(changed, apply);
}

HRESULT DirectSound3DBuffer::SetMaxDistance(D3DVALUE distance, DWORD apply)
{
    DS3DBUFFER changed = Parameters();
    changed.flMaxDistance = distance;
    return Store(changed, apply);
}

HRESULT DirectSound3DBuffer::SetMinDistance(D3DVALUE distance, DWORD apply)
{
    DS3DBUFFER changed = Parameters();
    changed.flMinDistance = distance;
    return Store(changed, apply);
}

HRESULT DirectSound3DBuffer::SetMode(DWORD mode, DWORD apply)
{
    DS3DBUFFER changed = Parameters();
    // Position and velocity stay stored while the mode is DS3DMODE_DISABLE, so going back to
    // DS3DMODE_NORMAL puts the sound where it was last set.
    changed.dwMode = mode;
    return Store(changed, apply);
}

HRESULT DirectSound3DBuffer::SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply)
{
    DS3DBUFFER changed = Parameters();
    changed.vPosition = {x, y, z};
    return Store(changed, apply);
}

HRESULT DirectSound3DBuffer::SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply)
{
    DS3DBUFFER changed = Parameters();
    changed.vVelocity = {x, y, z};
    return Store(changed, apply);
}
