#pragma once
// The base of the host's particle types, which own, move and draw particles.
// The particle manager finds a type by name, hands it an emission record for
// every descriptor emitted to it and resets it when a level stops. A type
// keeps its live flag set while it holds live particles.

#include "Render/PEmissionRecord.h"
#include "core/PObject.h"

class CPParticleType : public CPObject
{
public:
    // Starts the particles of one emission; the record ends after the call.
    virtual void Emit(const CPEmissionRecord& record) = 0;
    // Ends every particle of the type.
    virtual void Reset() = 0;

    bool IsLive() const { return m_live; }
    void SetLive(bool live) { m_live = live; }

private:
    bool m_live = false;
};
