/*
 * Keeps the list of cloud sets on show through weather changes and passes each frame's fade step
 * to them.
 */
#include "DynamicSky/PActiveCloudSets.h"

#include "DynamicSky/PCloudSet.h"

void CPActiveCloudSets::Start(CPCloudSet* set)
{
    m_sets.clear();
    if (set == nullptr)
        return;
    set->SetVisible(true, false);
    m_sets.push_back(set);
}

void CPActiveCloudSets::Change(CPCloudSet* next)
{
    CPCloudSet* old = m_sets.empty() ? nullptr : m_sets.back();
    if (next == old)
        return;
    // A set still fading out from an earlier change is dropped here: [A, B] changed to C becomes
    // [B, C].
    m_sets.clear();
    if (old != nullptr)
    {
        old->StartFadeOut();
        m_sets.push_back(old);
    }
    if (next != nullptr)
    {
        next->StartFadeIn();
        m_sets.push_back(next);
    }
}

void CPActiveCloudSets::Update(float step, float fadeTime)
{
    for (CPCloudSet* set : m_sets)
        set->Update(step, fadeTime);
}
