#pragma once
// The cache of vertex animations by name (g_AnimationManager). The map holds
// no references; an animation enters it when made and leaves it when it ends.
// When the manager ends, each animation still in it that holds a reference
// goes to the delete queue and the rest end at once; then the manager clears
// g_AnimationManager when it points here.

#include "core/PRefPtr.h"

#include <string>
#include <unordered_map>

class CPAnimation;
class CPDataFile;

class CPAnimationManager
{
public:
    CPAnimationManager() = default;
    ~CPAnimationManager();
    CPAnimationManager(const CPAnimationManager&) = delete;
    CPAnimationManager& operator=(const CPAnimationManager&) = delete;

    // The animation under `name`, made when there is none, loaded from the
    // block at the file's read position (again when it was cached).
    CPRefPtrT<CPAnimation> GetAnimation(const std::string& name, CPDataFile& file);

    // The animation entered under `name`, or null.
    CPAnimation* Find(const std::string& name) const;
    void Enter(const std::string& name, CPAnimation* animation);
    // Removes the entry under `name` when it holds `animation`.
    void Remove(const std::string& name, const CPAnimation* animation);
    std::size_t Count() const { return m_animations.size(); }

private:
    std::unordered_map<std::string, CPAnimation*> m_animations;
};
