#pragma once
// An emitter task attached to a game object, its owner, from which its
// particles start. Declares what game objects and the scene loader call on
// it; the emission comes with the particle types. CPTask::Clone hands back a
// copy with the same owner.

#include "core/PTask.h"

#include <string>
#include <utility>
#include <vector>

class CPGameObject;

class CPParticleSystem : public CPTask
{
public:
    static constexpr int kTag = 1;

    explicit CPParticleSystem(CPGameObject* owner) : m_owner(owner) {}
    // The emitter records to use, by name, in order.
    CPParticleSystem(CPGameObject* owner, std::vector<std::string> emitterNames)
        : m_owner(owner), m_emitterNames(std::move(emitterNames))
    {
    }

    unsigned int GetInstanceSize() const override { return sizeof(CPParticleSystem); }
    std::string GetTypeName() const override { return "CPParticleSystem"; }
    // Emission comes with the particle types.
    void Update() override {}
    int GetTag() const override { return kTag; }

    CPGameObject* GetOwner() const { return m_owner; }
    void SetOwner(CPGameObject* owner) { m_owner = owner; }

    const std::vector<std::string>& GetEmitterNames() const { return m_emitterNames; }
    // Seconds between emissions.
    float GetInterval() const { return m_interval; }
    void SetInterval(float seconds) { m_interval = seconds; }

private:
    CPGameObject* m_owner; // not referenced
    std::vector<std::string> m_emitterNames;
    float m_interval = 0.0f;
};
