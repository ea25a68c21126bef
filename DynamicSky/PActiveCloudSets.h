#pragma once
// The cloud sets a sky shows: the one fading out and the one fading in, at
// most two. The sets are owned elsewhere (the sky's cloud-set map) and must
// outlive this list; null stands for "no cloud set" and is never listed.

#include <vector>

class CPCloudSet;

class CPActiveCloudSets
{
public:
    CPActiveCloudSets() = default;
    virtual ~CPActiveCloudSets() = default;

    // The first weather state's set becomes the only one, shown at once.
    void Start(CPCloudSet* set);

    // A weather change to `next`: the old set is the second one when two are
    // listed, else the only one. When `next` differs from it, the old set
    // fades out, `next` fades in (CPCloudSet::StartFadeIn) and the list
    // becomes [old, next]. When `next` is the old set, the list is left as it
    // was, so the clouds on show stay.
    void Change(CPCloudSet* next);

    // Fades the listed sets (CPCloudSet::Update).
    void Update(float step, float fadeTime);

    void Clear() { m_sets.clear(); }
    const std::vector<CPCloudSet*>& GetSets() const { return m_sets; }

private:
    std::vector<CPCloudSet*> m_sets;
};
