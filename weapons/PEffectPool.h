#pragma once
// The effect pool (g_EffectPool): named shot instances, reused instead of made
// anew. Each name's list holds the effect's prototype first and idle
// instances after it; Play starts an idle instance (or a clone of the
// prototype) and puts it on the active list. The frame pass (Update, run by
// a CPEffectPoolTask that the host adds to the task list) advances every
// active instance by the frame time and moves the finished ones back to the
// list of their name; the task then queues every running shot for the
// frame's draw (Draw).
//
// Bounds: at most kMaxLiveInstances started instances of one name run at a
// time; Play of a name at that cap starts nothing (the first refusal of each
// name is logged once). A prototype that gives no clone starts nothing and is
// logged once. The pool owns every shot it holds (prototypes and instances)
// and deletes them when it is cleared or destroyed.

#include "core/PGameObject.h"
#include "core/PRefPtr.h"
#include "platform/d3dx/D3DX9Math.h"

#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CPRenderQueue;
class CPShot;

class CPEffectPool
{
public:
    static constexpr std::size_t kMaxLiveInstances = 256;

    CPEffectPool();
    ~CPEffectPool();
    CPEffectPool(const CPEffectPool&) = delete;
    CPEffectPool& operator=(const CPEffectPool&) = delete;

    // Makes `prototype` (owned by the pool from now on) the first element of
    // its name's list (CPShot::GetName), replacing and deleting an earlier
    // prototype and its idle instances. False, and nothing changed, for null
    // or a shot already listed under its name.
    bool AddPrototype(CPShot* prototype);
    // Makes a shot of the kind named by parameters[0] ("projectile",
    // "rocket", "explosion", "visual"), sets it up from the list and adds it
    // as the prototype of `name`. False, and nothing added, for an unknown
    // kind or a list the kind refuses.
    bool Register(const std::string& name, const std::vector<std::string>& parameters);

    // Starts the named effect; see the class comment.
    void Play(const std::string& name, const D3DXVECTOR3& position, const D3DXVECTOR3& direction,
              float value, CPRefPtrT<CPGameObject> owner, void* extra);
    // The frame pass: advances each active instance by `seconds` and moves
    // the finished ones back to their name's list, in start order.
    void Update(float seconds);
    // Queues every running shot that has a mesh or children, placed where
    // the shot stands now, for the frame's draw, in start order.
    void Draw(CPRenderQueue& queue) const;
    // Deletes every shot and forgets every name.
    void Clear();

    // Started and still running, in start order.
    const std::list<CPRefPtrT<CPShot>>& GetActive() const { return m_active; }
    std::size_t CountActive(const std::string& name) const;
    // The name's list (prototype first), or null for a name never seen.
    const std::vector<CPRefPtrT<CPShot>>* FindList(const std::string& name) const;
    bool HasName(const std::string& name) const { return m_instances.count(name) != 0; }

private:
    CPShot* TakeInstance(std::vector<CPRefPtrT<CPShot>>& list, const std::string& name);
    void ReportOnce(std::unordered_set<std::string>& reported, const std::string& name,
                    const char* format);
    void Retire(CPShot* shot);
    static void DeleteShots(std::vector<CPRefPtrT<CPShot>>& shots);

    std::list<CPRefPtrT<CPShot>> m_active;
    std::unordered_map<std::string, std::vector<CPRefPtrT<CPShot>>> m_instances;
    std::unordered_map<std::string, std::size_t> m_liveCounts;
    std::unordered_set<std::string> m_reportedNoClone;
    std::unordered_set<std::string> m_reportedCap;
    // Running instances of a name whose prototype was replaced: deleted
    // instead of kept when they finish.
    std::unordered_set<CPShot*> m_orphans;
};
