/*
 * Maps names to animations that it does not own, relying on each animation's destructor to call
 * Remove.
 */
#include "Render/PAnimationManager.h"

#include "Render/PAnimation.h"
#include "core/Globals.h"
#include "core/HeldObjects.h"

CPAnimationManager::~CPAnimationManager()
{
    while (!m_animations.empty())
    {
        CPAnimation* animation = m_animations.begin()->second;
        // Erased before it is ended, because the animation's destructor may call Remove on this
        // same map; the loop therefore takes a new begin each time.
        m_animations.erase(m_animations.begin());
        EndOrQueue(animation, IsHeld(animation));
    }
    if (g_AnimationManager == this)
        g_AnimationManager = nullptr;
}

CPRefPtrT<CPAnimation> CPAnimationManager::GetAnimation(const std::string& name, CPDataFile& file)
{
    CPAnimation* animation = Find(name);
    if (animation == nullptr)
    {
        animation = new CPAnimation(name);
        Enter(name, animation);
    }
    // A cached animation is rewritten in place, so nodes already playing it show the new data.
    animation->Load(file);
    return animation;
}

CPAnimation* CPAnimationManager::Find(const std::string& name) const
{
    const auto found = m_animations.find(name);
    return found != m_animations.end() ? found->second : nullptr;
}

void CPAnimationManager::Enter(const std::string& name, CPAnimation* animation)
{
    m_animations[name] = animation;
}

void CPAnimationManager::Remove(const std::string& name, const CPAnimation* animation)
{
    const auto found = m_animations.find(name);
    // An older animation ending must not remove a newer one entered under its name.
    if (found != m_animations.end() && found->second == animation)
        m_animations.erase(found);
}
