#pragma once
// The particle manager (g_ParticleManager): hands spawn descriptors to the
// named particle types and keeps the emitter records and the prototype
// particle systems. The host registers the types, the records and the
// prototypes. Types and prototypes are held by reference and checked on use:
// one that has ended reads as none.

#include "Render/PEmitterRecord.h"
#include "Render/PParticleSystem.h"
#include "Render/PParticleType.h"
#include "core/PHeldRef.h"
#include "core/PRefPtr.h"
#include "core/PSpawnDescriptor.h"

#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

class CPParticleManager
{
public:
    // Appends a prototype; its number is its place in the list, from 0.
    void AddPrototype(CPParticleSystem* prototype) { m_prototypes.emplace_back(prototype); }
    std::size_t GetPrototypeCount() const { return m_prototypes.size(); }
    // A clone of prototype number `number`; empty for a number that names no
    // live prototype, or when the prototype gives no particle-system clone.
    CPRefPtrT<CPParticleSystem> ClonePrototype(int number) const;

    // Stores the type under the name, replacing an earlier one.
    void AddType(const std::string& name, CPParticleType* type);
    // The live type stored under the name, or null.
    CPParticleType* FindType(const std::string& name) const;
    // The types that received particles since the last reset, each once, in
    // order of their first emission.
    std::vector<CPParticleType*> GetActiveTypes() const;

    // Stores the record under the name, replacing an earlier one.
    void AddEmitterRecord(const std::string& name, const CPEmitterRecord& record);
    // The record stored under the name, or null. Systems made from it make its
    // direction a unit vector in place.
    CPEmitterRecord* FindEmitterRecord(const std::string& name);

    // Hands the descriptor, with a copy of its chain, to the type it names;
    // nothing for a name that names no live type.
    void Emit(const CPSpawnDescriptor& descriptor);
    // Resets every type and empties the active list.
    void Reset();

private:
    bool IsListedActive(const CPParticleType* type) const;

    std::vector<CPHeldRef<CPParticleSystem>> m_prototypes;
    std::unordered_map<std::string, CPHeldRef<CPParticleType>> m_types;
    std::list<CPHeldRef<CPParticleType>> m_active;
    std::unordered_map<std::string, CPEmitterRecord> m_emitterRecords;
};

// The shared particle manager, g_ParticleManager; null while there is none.
CPParticleManager* GetParticleManager();
