#include "Render/PParticleSystem.h"

#include "Render/PParticleManager.h"
#include "core/GeometryHelpers.h"
#include "core/Globals.h"
#include "core/Random.h"

#include <cmath>
#include <utility>

namespace
{

constexpr float kDegreesToRadians = 0.017453292f;
// Below this squared length the turn axis is taken as none: the direction
// lies along z.
constexpr float kParallelAxisLengthSq = 1e-12f;

// A random value in -half..half.
float RandomSpread(float half)
{
    return RandomFraction() * 2.0f * half - half;
}

float RandomYaw()
{
    return static_cast<float>(EngineRand() % 360) * kDegreesToRadians;
}

// A random angle from the axis within half the cone's opening; a cone of
// less than 2 degrees has no half to draw from and emits along the axis.
float RandomPitch(std::int32_t coneAngle)
{
    const std::int32_t half = coneAngle / 2;
    if (half <= 0)
        return 0.0f;
    return static_cast<float>(EngineRand() % half) * kDegreesToRadians;
}

// Turns `v`, given around +z, so that +z becomes `direction`. A zero
// direction leaves it around +z.
D3DXVECTOR3 TurnFromZ(const D3DXVECTOR3& v, const D3DXVECTOR3& direction)
{
    D3DXVECTOR3 unit;
    D3DXVec3Normalize(&unit, &direction);
    const D3DXVECTOR3 axis(-unit.y, unit.x, 0.0f);
    if (D3DXVec3LengthSq(&axis) <= kParallelAxisLengthSq)
        return unit.z < 0.0f ? D3DXVECTOR3(v.x, -v.y, -v.z) : v;
    D3DXMATRIX turn;
    D3DXMatrixRotationAxis(&turn, &axis, static_cast<float>(SafeAcos(unit.z)));
    D3DXVECTOR3 turned;
    D3DXVec3TransformNormal(&turned, &v, &turn);
    return turned;
}

} // namespace

CPParticleSystem::CPParticleSystem(CPGameObject* owner)
    : m_owner(owner), m_hasOwner(owner != nullptr)
{
}

CPParticleSystem::CPParticleSystem(CPGameObject* owner, std::vector<std::string> emitterNames)
    : m_emitterNames(std::move(emitterNames)), m_owner(owner), m_hasOwner(owner != nullptr)
{
    CPParticleManager* manager = GetParticleManager();
    if (manager == nullptr)
        return;
    for (const std::string& name : m_emitterNames)
    {
        if (m_records.size() == kMaxRecords)
            break;
        CPEmitterRecord* record = manager->FindEmitterRecord(name);
        if (record == nullptr)
            continue;
        D3DXVec3Normalize(&record->direction, &record->direction);
        m_records.push_back(*record);
    }
}

bool CPParticleSystem::Begin()
{
    m_time = 0.0f;
    m_elapsed = 0.0f;
    return CPTask::Begin();
}

// The elapsed time ends the update advanced by the frame time, whatever the
// emissions added to it; the half-life material goes on in the update whose
// emissions cross half the lifetime. A frame time that is not a number or
// infinite counts as 0; a time that is no longer finite starts again from 0.
// A system whose owner has ended finishes without emitting.
void CPParticleSystem::Update()
{
    if (m_hasOwner && m_owner.Get() == nullptr)
    {
        Finish();
        return;
    }
    const CPWeakRef<CPParticleSystem> self(this);
    const float frameTime = std::isfinite(g_FrameTime) ? g_FrameTime : 0.0f;
    m_time += frameTime;
    if (!std::isfinite(m_time))
        m_time = 0.0f;
    const float lifetime = m_lifetime;
    const float elapsedBefore = m_elapsed;
    EmitDue(lifetime);
    if (self.Get() == nullptr)
        return;
    const float halfLife = lifetime * 0.5f;
    if (halfLife > elapsedBefore && !(halfLife > m_elapsed))
        ApplyHalfLifeMaterial();
    if (self.Get() != nullptr)
        m_elapsed = elapsedBefore + frameTime;
}

bool CPParticleSystem::IsEmissionDue() const
{
    return EmitsEveryUpdate() ? m_time > 0.0f : m_time > m_interval;
}

void CPParticleSystem::EmitDue(float lifetime)
{
    for (int emissions = 0; IsEmissionDue(); ++emissions)
    {
        if (emissions == kMaxEmissionsPerUpdate)
        {
            m_time = EmitsEveryUpdate() ? 0.0f : std::fmod(m_time, m_interval);
            return;
        }
        if (!EmitOnce(lifetime))
            return;
    }
}

// Damage and emission run outside code, which may end this system; false
// once it has ended, and it is not touched again.
bool CPParticleSystem::EmitOnce(float lifetime)
{
    const CPWeakRef<CPParticleSystem> self(this);
    const float step = EmitsEveryUpdate() ? m_time : m_interval;
    HurtSource();
    if (self.Get() == nullptr)
        return false;
    m_time -= step;
    m_elapsed += step;
    HurtScriptOwner();
    if (self.Get() == nullptr)
        return false;
    Emit();
    if (self.Get() == nullptr)
        return false;
    if (lifetime > 0.0f && m_elapsed > lifetime)
        Finish();
    return true;
}

void CPParticleSystem::HurtSource() const
{
    CPGameObject* source = m_source.Get();
    if (source == nullptr)
        return;
    const float x = RandomFraction() - 0.5f;
    const float y = RandomFraction() - 0.5f;
    const float z = RandomFraction() - 0.5f;
    source->ApplyDamage(source->GetPosition(), D3DXVECTOR3(x, y, z), m_damage, false, false);
}

void CPParticleSystem::HurtScriptOwner() const
{
    CPGameObject* owner = m_owner.Get();
    if (owner == nullptr)
        return;
    const CPRefPtrT<CPGameObject> scriptOwner = owner->GetScriptOwner();
    scriptOwner->ApplyDamage(D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(0.0f, 0.0f, 0.0f), m_damage,
                             false, false);
}

void CPParticleSystem::ApplyHalfLifeMaterial() const
{
    if (CPGameObject* owner = m_owner.Get())
        owner->GetScriptOwner()->ApplyMaterial();
}

void CPParticleSystem::Emit()
{
    if (m_records.empty())
        return;
    CPSpawnDescriptor first = MakeSpawn(m_records.front(), true);
    std::unique_ptr<CPSpawnDescriptor>* tail = &first.next;
    for (std::size_t i = 1; i < m_records.size(); ++i)
    {
        *tail = std::make_unique<CPSpawnDescriptor>(MakeSpawn(m_records[i], false));
        tail = &(*tail)->next;
    }
    if (CPParticleManager* manager = GetParticleManager())
        manager->Emit(first);
}

CPSpawnDescriptor CPParticleSystem::MakeSpawn(const CPEmitterRecord& record,
                                              bool withOwnerPosition) const
{
    CPSpawnDescriptor spawn;
    const float x = RandomSpread(record.spread.x);
    const float y = RandomSpread(record.spread.y);
    const float z = RandomSpread(record.spread.z);
    spawn.position = D3DXVECTOR3(x, y, z);
    D3DXMATRIX world;
    D3DXMatrixIdentity(&world);
    if (const CPGameObject* owner = m_owner.Get())
        world = owner->GetWorldMatrix();
    if (withOwnerPosition)
        spawn.position += D3DXVECTOR3(world._41, world._42, world._43);
    const float yaw = RandomYaw();
    const float pitch = RandomPitch(record.coneAngle);
    const float across = std::sin(pitch) * record.speed;
    const D3DXVECTOR3 aroundZ(std::cos(yaw) * across, std::sin(yaw) * across,
                              std::cos(pitch) * record.speed);
    const D3DXVECTOR3 turned = TurnFromZ(aroundZ, record.direction);
    D3DXVec3TransformNormal(&spawn.velocity, &turned, &world);
    spawn.typeName = record.typeName;
    spawn.parameterVector = record.parameterVector;
    spawn.thirdParameter = record.thirdParameter;
    spawn.secondParameter = record.secondParameter;
    spawn.firstParameter = record.firstParameter;
    spawn.flag = record.flag;
    return spawn;
}

CPRefPtr CPParticleSystem::CopyVisualFor(CPGameObject* owner) const
{
    CPRefPtr clone;
    Clone(clone);
    auto* system = dynamic_cast<CPParticleSystem*>(clone.Get());
    if (system == nullptr)
        return {};
    system->SetOwner(owner);
    return system;
}

void CPParticleSystem::Clone(CPRefPtr& copy) const
{
    auto* clone = new CPParticleSystem(GetOwner(), m_emitterNames);
    clone->m_interval = m_interval;
    clone->m_lifetime = m_lifetime;
    clone->m_damage = m_damage;
    clone->m_source = m_source;
    clone->m_emitterNames = m_emitterNames;
    clone->m_records = m_records;
    copy = clone;
}
