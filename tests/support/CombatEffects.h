#pragma once
// The test host's effect duties: an effect pool set as g_EffectPool, a
// prototype registered under every effect name the game starts (the
// vehicles' and enemies' shots, explosions, pickup sparks, blood, oil, gibs,
// the lightning's hit sparks, the smart bomb), the pool's frame task added to
// g_TaskList when there is one, and a counting particle type under every
// particle name the effects emit, added to g_ParticleManager when there is
// one. Everything is put back when it ends. Hosts run the pool's pass through
// the task, once a frame (RaceHost::Frame and RunFrame run the task list).
//
//   RaceHost race(2, 1);
//   CombatEffects effects;          // after the task list and particles exist
//   ... frames ...
//   EXPECT_GT(effects.Particles("blood1"), 0u);

#include "core/PRefPtr.h"
#include "weapons/PEffectPool.h"
#include "weapons/PEffectPoolTask.h"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

class CountingParticleType;
class CPParticleManager;

class CombatEffects
{
public:
    // An effect name with the parameter list of its prototype.
    struct Registration
    {
        std::string name;
        std::vector<std::string> parameters;
    };

    CombatEffects();
    ~CombatEffects();
    CombatEffects(const CombatEffects&) = delete;
    CombatEffects& operator=(const CombatEffects&) = delete;

    // Every effect the host registers.
    static const std::vector<Registration>& Registrations();

    CPEffectPool& Pool() { return m_pool; }
    const CPEffectPool& Pool() const { return m_pool; }
    CPEffectPoolTask& Task() { return *m_task.Get(); }
    // Emissions received by the particle type of that name since the start.
    std::size_t Particles(const std::string& name) const;
    // The counting type of that name, or null.
    CountingParticleType* ParticleType(const std::string& name) const;

private:
    void AddParticleTypes();

    CPEffectPool* m_previousPool;
    CPEffectPool m_pool;
    CPRefPtrT<CPEffectPoolTask> m_task;
    CPParticleManager* m_particles = nullptr;
    std::unordered_map<std::string, CountingParticleType*> m_types;
};
