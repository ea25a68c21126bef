/*
 * Routes spawn descriptors to particle types found by name, and hands out prototype clones and
 * emitter records. Emit builds a record, finds the type, lists it as active and passes the record
 * on; Reset empties that list after resetting the types. Static initialisation here also registers
 * the flame and spark singletons, which look the manager up only when called.
 */
#include "Render/PParticleManager.h"

#include "Render/PParticleFlames.h"
#include "Render/PParticleSparks.h"
#include "core/Globals.h"
#include "core/PWeakRef.h"
#include "core/Random.h"
#include "world/PPhysicsWorld.h"

namespace
{

constexpr float kDegreesToRadians = 0.017453292f;

// Game objects make their flames, and the physics world's collisions their
// sparks, through the particle layer.
[[maybe_unused]] const bool kFlamesAndSparksRegistered =
    (CPGameObject::SetFlameMaker(&CPParticleFlames::Instance()),
     CPPhysicsWorld::SetSparkEmitter(&CPParticleSparks::Instance()), true);

} // namespace

CPRefPtrT<CPParticleSystem> CPParticleManager::ClonePrototype(int number) const
{
    // The sign is tested first, because a negative number cast to size_t would become huge.
    if (number < 0 || static_cast<std::size_t>(number) >= m_prototypes.size())
        return {};
    const CPParticleSystem* prototype = m_prototypes[number].Get();
    if (prototype == nullptr)
        return {};
    CPRefPtr clone;
    prototype->Clone(clone);
    // The cast gives null for a clone of another class, and so an empty result.
    return dynamic_cast<CPParticleSystem*>(clone.Get());
}

void CPParticleManager::AddType(const std::string& name, CPParticleType* type)
{
    m_types[name] = type;
}

CPParticleType* CPParticleManager::FindType(const std::string& name) const
{
    const auto found = m_types.find(name);
    return found != m_types.end() ? found->second.Get() : nullptr;
}

std::vector<CPParticleType*> CPParticleManager::GetActiveTypes() const
{
    std::vector<CPParticleType*> types;
    for (const CPHeldRef<CPParticleType>& entry : m_active)
        if (CPParticleType* type = entry.Get())
            types.push_back(type);
    return types;
}

void CPParticleManager::AddEmitterRecord(const std::string& name, const CPEmitterRecord& record)
{
    m_emitterRecords[name] = record;
}

CPEmitterRecord* CPParticleManager::FindEmitterRecord(const std::string& name)
{
    // The pointer stays valid while other names are added, since unordered_map does not move its
    // elements; storing the same name again overwrites the record it points to.
    const auto found = m_emitterRecords.find(name);
    return found != m_emitterRecords.end() ? &found->second : nullptr;
}

void CPParticleManager::Emit(const CPSpawnDescriptor& descriptor)
{
    // Built before the lookup, so even an unknown type name uses up one random draw.
    const CPEmissionRecord record(descriptor,
                                  static_cast<float>(EngineRand() % 360) * kDegreesToRadians);
    CPParticleType* type = FindType(descriptor.typeName);
    if (type == nullptr)
        return;
    // The list search keeps a type that fell idle and emits again from being listed twice.
    if (!type->IsLive() && !IsListedActive(type))
        m_active.emplace_back(type);
    type->Emit(record);
}

// The types are gathered first, so a type's reset may change the map.
void CPParticleManager::Reset()
{
    // Weak references, because one type's reset may end another; each is checked again just before
    // its turn.
    std::vector<CPWeakRef<CPParticleType>> types;
    for (const auto& [name, entry] : m_types)
        types.emplace_back(entry.Get());
    for (const CPWeakRef<CPParticleType>& entry : types)
        if (CPParticleType* type = entry.Get())
            type->Reset();
    m_active.clear();
}

bool CPParticleManager::IsListedActive(const CPParticleType* type) const
{
    for (const CPHeldRef<CPParticleType>& entry : m_active)
        if (entry.Get() == type)
            return true;
    return false;
}

CPParticleManager* GetParticleManager()
{
    return g_ParticleManager;
}
