#pragma once
// A task that steps one part of a game object through keyed matrices and
// tells the object when a pass ends. Declares what game objects call on it;
// the keys and the stepping come with the animated nodes.

#include "core/PRefPtr.h"
#include "core/PTask.h"

class CPGameObject;

class CPPartAnimation : public CPTask
{
public:
    CPGameObject* GetTarget() const { return m_target; }
    void SetTarget(CPGameObject* target) { m_target = target; }

    // A looping animation starts its next pass after the last step.
    bool IsLooping() const { return m_loop; }
    void SetLoop(bool loop) { m_loop = loop; }

    // A new part animation with this one's keys and loop flag, stepping `target`.
    virtual CPRefPtrT<CPPartAnimation> CopyFor(CPGameObject* target) const = 0;

private:
    CPGameObject* m_target = nullptr; // not referenced
    bool m_loop = false;
};
