#pragma once
// What a game object needs to attach its flame: a new emitter cloned from
// the particle type's prototype. The core layer declares it and the particle
// layer implements and registers it (CPGameObject::SetFlameMaker), so the
// game object never reaches up into the particle classes. Without a
// registered maker, objects attach no flames.

#include "core/PRefPtr.h"

class CPFlameMaker
{
public:
    // A new emitter (a particle system, which is a visual and a task) of the
    // prototype numbered `type`; empty when there is none.
    virtual CPRefPtr MakeFlame(int type) const = 0;

protected:
    CPFlameMaker() = default;
    CPFlameMaker(const CPFlameMaker&) = default;
    CPFlameMaker& operator=(const CPFlameMaker&) = default;
    ~CPFlameMaker() = default;
};
