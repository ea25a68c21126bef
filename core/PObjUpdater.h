#pragma once
// The task that calls one member operation of one target object each frame.
// The target is not referenced; the updater skips the call and finishes itself
// once the target has been destroyed, even when a new object now stands at the
// target's address.

#include "core/PTask.h"
#include "core/PWeakRef.h"

#include <functional>
#include <string>
#include <type_traits>

class CPObjUpdater : public CPTask
{
public:
    unsigned int GetInstanceSize() const override { return sizeof(CPObjUpdater); }
    std::string GetTypeName() const override { return "CPObjUpdater"; }

    void Update() override;
    int GetTag() const override { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }

    // Calls `operation` on `target` on every update.
    template <class T> void SetTarget(T* target, void (T::*operation)())
    {
        static_assert(std::is_base_of_v<CPObject, T>, "the target must be an engine object");
        m_target = target;
        m_operation = [target, operation] { (target->*operation)(); };
    }
    // The target while it lives, else null.
    CPObject* GetTarget() const { return m_target.Get(); }

private:
    int m_tag = 0;
    CPWeakRef<CPObject> m_target;
    std::function<void()> m_operation;
};
