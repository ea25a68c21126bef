#pragma once
// An emitter task attached to a game object, its owner, from which its
// particles start. At a fixed interval it turns each of its emitter records
// into a spawn descriptor and hands the chain of descriptors to the particle
// manager; with a lifetime it finishes once that has passed, and with a
// damage amount it hurts its source and its owner's script owner on every
// emission. Owner and source are held by serial: an ended one reads as none,
// and a system whose owner has ended finishes at its next update.

#include "Render/PEmitterRecord.h"
#include "core/PGameObject.h"
#include "core/PGameObjectVisual.h"
#include "core/PHeldRef.h"
#include "core/PSpawnDescriptor.h"
#include "core/PTask.h"
#include "core/PWeakRef.h"

#include <cstddef>
#include <string>
#include <vector>

class CPParticleSystem : public CPTask, public CPGameObjectVisual
{
public:
    static constexpr int kTag = 1;
    static constexpr float kDefaultInterval = 0.5f;
    static constexpr float kEndlessLifetime = -1.0f;
    // At most this many records per system (emitter names can repeat).
    static constexpr std::size_t kMaxRecords = 64;
    // At most this many emissions per update; a longer backlog is dropped.
    static constexpr int kMaxEmissionsPerUpdate = 64;

    explicit CPParticleSystem(CPGameObject* owner);
    // Copies, in order, the manager's emitter record of each name that it
    // holds (making its direction a unit vector there first); other names are
    // kept but give no record.
    CPParticleSystem(CPGameObject* owner, std::vector<std::string> emitterNames);

    unsigned int GetInstanceSize() const override { return sizeof(CPParticleSystem); }
    std::string GetTypeName() const override { return "CPParticleSystem"; }
    // Restarts the time and the elapsed time, then begins as a task does.
    bool Begin() override;
    // Emits once for every interval that has passed; see the source.
    void Update() override;
    int GetTag() const override { return kTag; }
    // A system with the same owner, names, records, interval, lifetime,
    // damage and source.
    void Clone(CPRefPtr& copy) const override;

    // The game object's requests (CPGameObjectVisual).
    CPParticleSystem* AsParticleSystem() override { return this; }
    CPTask* AsVisualTask() override { return this; }
    // A clone emitting from `owner`.
    CPRefPtr CopyVisualFor(CPGameObject* owner) const override;
    void SetVisualOwner(CPGameObject* owner) override { SetOwner(owner); }

    // One emission: a descriptor per record, chained in record order, handed
    // to the particle manager. Only the first starts at the owner's position.
    void Emit();
    // The descriptor of one record: a random start offset within the spread
    // (plus the owner's position when asked), a velocity of the record's
    // speed in a random direction within the cone around the record's
    // direction, turned by the owner's rotation.
    CPSpawnDescriptor MakeSpawn(const CPEmitterRecord& record, bool withOwnerPosition) const;

    CPGameObject* GetOwner() const { return m_owner.Get(); }
    void SetOwner(CPGameObject* owner)
    {
        m_owner = owner;
        m_hasOwner = owner != nullptr;
    }
    CPGameObject* GetSource() const { return m_source.Get(); }
    void SetSource(CPGameObject* source) { m_source = source; }

    const std::vector<std::string>& GetEmitterNames() const { return m_emitterNames; }
    const std::vector<CPEmitterRecord>& GetRecords() const { return m_records; }
    // Seconds between emissions; 0 or less (or not a number) emits once per
    // update.
    float GetInterval() const { return m_interval; }
    void SetInterval(float seconds) { m_interval = seconds; }
    // Seconds until the system finishes; 0 or less is endless.
    float GetLifetime() const { return m_lifetime; }
    void SetLifetime(float seconds) { m_lifetime = seconds; }
    float GetDamage() const { return m_damage; }
    void SetDamage(float amount) { m_damage = amount; }
    float GetTime() const { return m_time; }
    float GetElapsed() const { return m_elapsed; }

private:
    bool EmitsEveryUpdate() const { return !(m_interval > 0.0f); }
    bool IsEmissionDue() const;
    void EmitDue(float lifetime);
    bool EmitOnce(float lifetime);
    void HurtSource() const;
    void HurtScriptOwner() const;
    void ApplyHalfLifeMaterial() const;

    std::vector<CPEmitterRecord> m_records;
    std::vector<std::string> m_emitterNames;
    float m_time = 0.0f;
    float m_interval = kDefaultInterval;
    float m_lifetime = kEndlessLifetime;
    float m_elapsed = 0.0f;
    float m_damage = 0.0f;
    CPHeldRef<CPGameObject> m_source;
    CPWeakRef<CPGameObject> m_owner;
    // Set while the system has been given an owner; once that ends, the
    // system finishes instead of emitting at the origin.
    bool m_hasOwner = false;
};
