/*
 * Runs named effects from reusable shots. Play takes an idle instance, or a clone of the
 * prototype, and starts it; Update advances the running ones and hands the finished to Retire,
 * which files them under their name again or deletes them. A shot sits either in m_active or in
 * one name's list, which lets Clear delete both without meeting a shot twice. m_liveCounts follows
 * m_active name by name and has to change along with it.
 */
#include "weapons/PEffectPool.h"

#include "Render/PRenderObject.h"
#include "Render/PRenderQueue.h"
#include "core/PLog.h"
#include "weapons/PShot.h"
#include "weapons/ShotParameters.h"

#include <iterator>

namespace
{
// Whether the shot has geometry to draw: its own mesh or any child. Visual
// effects are drawn by their particles alone.
bool HasMeshes(const CPShot& shot)
{
    const CPRenderObject* mesh = shot.GetShotRenderObject();
    return (mesh != nullptr && !mesh->GetVertices().empty()) || !shot.GetChildren().empty();
}

void DeleteShot(CPRefPtrT<CPShot>& reference)
{
    // The pointer is taken out and the reference emptied before the delete, so the reference never
    // points at a dead shot.
    CPShot* shot = reference.Get();
    reference = nullptr;
    delete shot;
}
} // namespace

CPEffectPool::CPEffectPool() = default;

CPEffectPool::~CPEffectPool()
{
    Clear();
}

bool CPEffectPool::AddPrototype(CPShot* prototype)
{
    if (prototype == nullptr)
        return false;
    const std::string name = prototype->GetName();
    auto& list = m_instances[name];
    for (const CPRefPtrT<CPShot>& listed : list)
        if (listed.Get() == prototype)
            return false;
    // The old prototype and idle instances go at once, but running instances cannot: they are
    // noted in m_orphans, and Retire deletes them when they finish, so old copies never mix with
    // the new prototype's.
    DeleteShots(list);
    for (const CPRefPtrT<CPShot>& active : m_active)
        if (active->GetName() == name)
            m_orphans.insert(active.Get());
    list.emplace_back(prototype);
    // A new prototype may be able to clone, so a failure is worth logging again.
    m_reportedNoClone.erase(name);
    return true;
}

bool CPEffectPool::Register(const std::string& name, const std::vector<std::string>& parameters)
{
    CPRefPtrT<CPShot> shot = CreateShot(name, parameters);
    if (!shot.IsSet())
    {
        GetLog().Print(0, "Effect \"%s\": parameter list refused; not registered\n", name.c_str());
        return false;
    }
    return AddPrototype(shot.Get());
}

void CPEffectPool::Play(const std::string& name, const D3DXVECTOR3& position,
                        const D3DXVECTOR3& direction, float value, CPRefPtrT<CPGameObject> owner,
                        void* extra)
{
    auto& list = m_instances[name];
    if (list.empty())
        return;
    // With 255 running, one more starts; with 256, none does. Orphans still count here until they
    // retire.
    if (m_liveCounts[name] >= kMaxLiveInstances)
    {
        ReportOnce(m_reportedCap, name, "Effect \"%s\": too many running; not started\n");
        return;
    }
    CPShot* instance = TakeInstance(list, name);
    if (instance == nullptr)
        return;
    instance->Start(&position, &direction, value, owner, extra);
    m_active.emplace_back(instance);
    ++m_liveCounts[name];
}

CPShot* CPEffectPool::TakeInstance(std::vector<CPRefPtrT<CPShot>>& list, const std::string& name)
{
    // The front entry is the prototype and is never handed out. With a prototype and two idle
    // instances, the last one retired is taken and two entries remain.
    if (list.size() > 1)
    {
        CPShot* instance = list.back().Get();
        list.pop_back();
        return instance;
    }
    CPRefPtrT<CPShot> clone;
    list.front()->Clone(clone);
    if (!clone.IsSet())
        ReportOnce(m_reportedNoClone, name, "Effect \"%s\": its prototype gives no copy\n");
    return clone.Get();
}

void CPEffectPool::ReportOnce(std::unordered_set<std::string>& reported, const std::string& name,
                              const char* format)
{
    // insert().second is true just the first time a name enters the set. The format needs exactly
    // one %s, for the name.
    if (reported.insert(name).second)
        GetLog().Print(0, format, name.c_str());
}

void CPEffectPool::Update(float seconds)
{
    // A shot may call Play while it is being advanced, which appends to this list. Counting the
    // visits beforehand leaves such newcomers for the next pass: with three running and one added,
    // three are visited.
    std::size_t visits = m_active.size();
    for (auto it = m_active.begin(); visits > 0 && it != m_active.end(); --visits)
    {
        CPShot* shot = it->Get();
        shot->Advance(seconds);
        if (shot->IsAlive())
        {
            ++it;
            continue;
        }
        // The entry is erased before Retire, which may delete the shot.
        it = m_active.erase(it);
        Retire(shot);
    }
}

void CPEffectPool::Draw(CPRenderQueue& queue) const
{
    for (const CPRefPtrT<CPShot>& shot : m_active)
    {
        if (!HasMeshes(*shot))
            continue;
        shot->UpdateTransforms();
        queue.AddTree(shot.Get());
    }
}

void CPEffectPool::Retire(CPShot* shot)
{
    const std::string& name = shot->GetName();
    if (auto count = m_liveCounts.find(name); count != m_liveCounts.end() && count->second > 0)
        --count->second;
    if (m_orphans.erase(shot) != 0)
    {
        delete shot;
        return;
    }
    m_instances[name].emplace_back(shot);
}

void CPEffectPool::Clear()
{
    for (CPRefPtrT<CPShot>& shot : m_active)
        DeleteShot(shot);
    m_active.clear();
    for (auto& [name, list] : m_instances)
        DeleteShots(list);
    m_instances.clear();
    m_liveCounts.clear();
    m_orphans.clear();
    m_reportedNoClone.clear();
    m_reportedCap.clear();
}

void CPEffectPool::DeleteShots(std::vector<CPRefPtrT<CPShot>>& shots)
{
    for (CPRefPtrT<CPShot>& shot : shots)
        DeleteShot(shot);
    shots.clear();
}

std::size_t CPEffectPool::CountActive(const std::string& name) const
{
    // Uses find, so asking about an unknown name adds no entry.
    const auto count = m_liveCounts.find(name);
    return count != m_liveCounts.end() ? count->second : 0;
}

const std::vector<CPRefPtrT<CPShot>>* CPEffectPool::FindList(const std::string& name) const
{
    const auto list = m_instances.find(name);
    return list != m_instances.end() ? &list->second : nullptr;
}
