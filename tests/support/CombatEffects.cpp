/*
 * Sets up an effect pool with the weapon, explosion and particle effects that combat code asks for
 * by name. The constructor makes this pool the global one, registers the table of effects, adds a
 * pool task to the task list if there is one, and gives the particle manager counting types. Tests
 * then read through Particles how many records a type holds. The destructor undoes this and puts
 * the previous pool back, so the global pointer does not outlive the object.
 */
#include "tests/support/CombatEffects.h"

#include "Render/PParticleManager.h"
#include "core/Globals.h"
#include "core/PTaskList.h"
#include "tests/support/CountingParticleType.h"

#include <gtest/gtest.h>

namespace
{
using List = std::vector<std::string>;

// Tracers, bullets, plasma and gauss: speed, range, damage, impact, trail,
// start frame, sound.
List Projectile(const char* speed, const char* range, const char* damage,
                const char* frame = "world")
{
    // The impact "sparks" is itself a registered visual, so a hit leads to another entry of the
    // table.
    return {"projectile", speed, range, damage, "sparks", "none", frame, "none"};
}

// Rockets: speed, range, damage, explosion, trail, start frame, gravity, sound.
List Rocket(const char* speed, const char* range, const char* damage, const char* explosion,
            const char* gravity)
{
    // The explosion is named by the caller and has to be in the table too, as "rocket_exp1" is for
    // "rocket1".
    return {"rocket", speed, range, damage, explosion, "smoke", "world", gravity, "none"};
}

// Explosions: radius, damage, push, particle, lifetime, sound.
List Explosion(const char* radius, const char* damage, const char* push)
{
    return {"explosion", radius, damage, push, "explosion", "1.0", "none"};
}

// Visuals: particle type, lifetime, particle speed, sound.
List Visual(const char* particle, const char* lifetime, const char* speed)
{
    return {"visual", particle, lifetime, speed, "none"};
}
} // namespace

const std::vector<CombatEffects::Registration>& CombatEffects::Registrations()
{
    // Built on the first call and shared by later ones, so the returned reference stays valid.
    static const std::vector<Registration> registrations = {
        // The vehicles' weapons.
        {"trasser11", Projectile("200", "150", "4")},
        {"trasser12", Projectile("200", "150", "4")},
        {"trasser13", Projectile("150", "80", "4")},
        {"gauss1", Projectile("400", "300", "4")},
        {"plazma", Projectile("80", "150", "4", "owner")},
        {"srocket1", Rocket("60", "200", "20", "rocket_exp1", "0")},
        {"rocket1", Rocket("17", "200", "30", "rocket_exp1", "9.8")},
        {"rocket_exp1", Explosion("6", "30", "3000")},
        // The scripted enemies' weapons.
        {"trasser21", Projectile("150", "120", "3")},
        {"trasser22", Projectile("150", "120", "2")},
        {"trasser23", Projectile("120", "60", "2")},
        {"plazma_shot2", Projectile("60", "120", "6")},
        {"srocket2", Rocket("40", "150", "15", "rocket_exp2", "0")},
        {"rocket_exp2", Explosion("5", "25", "2000")},
        // Sparks, blood, oil, gibs, the pickups' glows, the smart bomb.
        {"sparks", Visual("sparks", "0.5", "4")},
        {"sparks4", Visual("sparks4", "1.0", "2")},
        {"sparks4red", Visual("sparks4red", "1.0", "2")},
        {"sparks4_remont", Visual("sparks4_remont", "1.0", "2")},
        {"sparks4_gloom", Visual("sparks4_gloom", "1.0", "2")},
        {"blood1", Visual("blood1", "1.0", "1")},
        {"oil1", Visual("oil1", "1.0", "1")},
        {"gib1", Visual("gib1", "2.0", "8")},
        {"gib2", Visual("gib2", "2.0", "8")},
        {"super", Visual("super", "2.0", "0")},
    };
    return registrations;
}

CombatEffects::CombatEffects() : m_previousPool(g_EffectPool)
{
    g_EffectPool = &m_pool;
    // A refused registration fails the running test and names the effect, but the others are still
    // registered.
    for (const Registration& registration : Registrations())
        EXPECT_TRUE(m_pool.Register(registration.name, registration.parameters))
            << registration.name;
    // The task is made even without a task list; the destructor deletes it in both cases.
    m_task = new CPEffectPoolTask;
    if (g_TaskList != nullptr)
        g_TaskList->AddTask(m_task.Get());
    AddParticleTypes();
}

CombatEffects::~CombatEffects()
{
    // The pool is emptied first, while the task, the particle types and the global pointer to the
    // pool are still in place.
    m_pool.Clear();
    // The plain pointer is kept aside so that m_task can let go before the object is deleted.
    CPEffectPoolTask* task = m_task.Get();
    m_task = nullptr;
    delete task;
    for (auto& [name, type] : m_types)
        delete type;
    g_EffectPool = m_previousPool;
}

void CombatEffects::AddParticleTypes()
{
    m_particles = g_ParticleManager;
    // Without a particle manager no types are made, and Particles gives 0 for every name.
    if (m_particles == nullptr)
        return;
    // These are the particles of the visuals in the table, plus "explosion" and "smoke", which the
    // explosions and rockets name.
    const List names = {"sparks",        "sparks4", "sparks4red", "sparks4_remont",
                        "sparks4_gloom", "blood1",  "oil1",       "gib1",
                        "gib2",          "super",   "explosion",  "smoke"};
    for (const std::string& name : names)
    {
        // A type that is already there stays in use. It is not entered in m_types, so it is
        // neither counted nor deleted here.
        if (m_particles->FindType(name) != nullptr)
            continue;
        auto* type = new CountingParticleType;
        m_particles->AddType(name, type);
        m_types[name] = type;
    }
}

std::size_t CombatEffects::Particles(const std::string& name) const
{
    // A result of 0 can mean no records or a name that has no counting type of this object.
    const CountingParticleType* type = ParticleType(name);
    return type != nullptr ? type->records.size() : 0;
}

CountingParticleType* CombatEffects::ParticleType(const std::string& name) const
{
    const auto found = m_types.find(name);
    return found != m_types.end() ? found->second : nullptr;
}
