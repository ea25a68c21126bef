#pragma once
// An emitter task attached to a game object, its owner, from which its
// particles start. Declares what game objects call on it; the emission comes
// with the particle types. CPTask::Clone hands back a copy with the same owner.

#include "core/PTask.h"

class CPGameObject;

class CPParticleSystem : public CPTask
{
public:
    explicit CPParticleSystem(CPGameObject* owner) : m_owner(owner) {}

    CPGameObject* GetOwner() const { return m_owner; }
    void SetOwner(CPGameObject* owner) { m_owner = owner; }

private:
    CPGameObject* m_owner; // not referenced
};
