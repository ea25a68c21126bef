#include "script/ScriptObjectOwner.h"

#include "core/PLog.h"
#include "core/PPartAnimation.h"
#include "world/PPhysicData.h"

#include <algorithm>
#include <iterator>

CPRefPtrT<CPGameObject> ScriptObjectOwner::Make(const Maker& make)
{
    if (m_parts.size() >= kMaxParts)
        ForgetEnded();
    if (m_parts.size() >= kMaxParts)
    {
        GetLog().Print(0, "Scripts hold %zu objects they made; no more are made\n", m_parts.size());
        return {};
    }
    const std::uint64_t before = LastSerial();
    CPRefPtrT<CPGameObject> root = make();
    MadeSet made = MadeSince(before);
    if (root.IsSet())
        Adopt(*root, made);
    return root;
}

void ScriptObjectOwner::EndAll()
{
    for (const bool gameObjects : {true, false})
    {
        for (const CPWeakRef<CPObject>& part : m_parts)
        {
            CPObject* object = part.Get();
            if (object != nullptr &&
                (dynamic_cast<CPGameObject*>(object) != nullptr) == gameObjects)
                g_DeleteQueue().push_back(object);
        }
    }
    m_parts.clear();
}

std::size_t ScriptObjectOwner::CountLive()
{
    ForgetEnded();
    return m_parts.size();
}

bool ScriptObjectOwner::Owns(const CPObject* object) const
{
    return std::ranges::any_of(m_parts, [object](const CPWeakRef<CPObject>& part)
                               { return part.RefersTo(object); });
}

// Serials grow with construction and the registry lists objects in order of
// construction, so the last one listed has the highest serial of the live ones.
std::uint64_t ScriptObjectOwner::LastSerial()
{
    const std::list<CPObject*>& objects = g_ObjectRegistry().Objects();
    return objects.empty() ? 0 : objects.back()->GetSerial();
}

ScriptObjectOwner::MadeSet ScriptObjectOwner::MadeSince(std::uint64_t serial)
{
    MadeSet made;
    const std::list<CPObject*>& objects = g_ObjectRegistry().Objects();
    for (auto it = objects.rbegin(); it != objects.rend() && (*it)->GetSerial() > serial; ++it)
        made.insert(*it);
    return made;
}

// The game objects of the root's tree and of the trees of every level of
// detail reached from it, then their visuals and physics data.
void ScriptObjectOwner::Adopt(CPGameObject& root, MadeSet& made)
{
    std::vector<CPGameObject*> tree;
    std::unordered_set<const CPObject*> seen;
    std::vector<CPGameObject*> pending{&root};
    while (!pending.empty())
    {
        CPGameObject* start = pending.back();
        pending.pop_back();
        CPGameObject::ObjectList objects;
        start->CollectTree(objects);
        for (const CPRefPtrT<CPGameObject>& object : objects)
        {
            if (!seen.insert(object.Get()).second)
                continue;
            tree.push_back(object.Get());
            for (const CPGameObject::AttachedRecord& record : object->GetAttachedObjects())
            {
                if (record.object.IsSet())
                    pending.push_back(record.object.Get());
            }
        }
    }
    for (CPGameObject* object : tree)
        Take(object, made);
    for (CPGameObject* object : tree)
    {
        Take(object->GetVisual(), made);
        Take(object->GetPhysicData(), made);
    }
    TakePartAnimations(made, seen);
}

// Each made object is taken once: taking it removes it from `made`.
void ScriptObjectOwner::Take(CPObject* object, MadeSet& made)
{
    if (object != nullptr && made.erase(object) != 0)
        m_parts.emplace_back(object);
}

// Part animations are held by their objects only weakly; those made for the
// tree, or made and given to no object, have no other owner.
void ScriptObjectOwner::TakePartAnimations(MadeSet& made,
                                           const std::unordered_set<const CPObject*>& tree)
{
    std::vector<CPPartAnimation*> animations;
    for (const CPObject* object : made)
    {
        auto* animation = dynamic_cast<CPPartAnimation*>(const_cast<CPObject*>(object));
        if (animation == nullptr)
            continue;
        const CPGameObject* target = animation->GetTarget();
        if (target == nullptr || tree.count(target) != 0)
            animations.push_back(animation);
    }
    for (CPPartAnimation* animation : animations)
        Take(animation, made);
}

void ScriptObjectOwner::ForgetEnded()
{
    std::erase_if(m_parts, [](const CPWeakRef<CPObject>& part) { return part.Get() == nullptr; });
}

ScriptObjectOwner& g_ScriptObjectOwner()
{
    static ScriptObjectOwner* const owner = new ScriptObjectOwner;
    return *owner;
}
