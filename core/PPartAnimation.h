#pragma once
// A task that steps one part of a game object through keyed matrices: each
// key time is the duration of the step from its key matrix to the next one.
// Every update the matrix of the moment (the element-wise blend of the two
// keys) becomes the target's local placement. When the steps run out the
// target hears of the end of the pass; a looping animation starts again from
// the first step, another finishes its task at its last key and starts from
// the first step when it is begun again.
//
// The target is not referenced: once it has ended the animation leaves it
// alone.

#include "core/PRefPtr.h"
#include "core/PTask.h"
#include "core/PWeakRef.h"
#include "platform/d3dx/D3DX9Math.h"

#include <string>
#include <vector>

class CPGameObject;

class CPPartAnimation : public CPTask
{
public:
    static constexpr int kTag = 1;

    // Ordering key 5000, not active, no keys, not looping.
    CPPartAnimation();

    unsigned int GetInstanceSize() const override;
    std::string GetTypeName() const override;
    void Update() override;
    int GetTag() const override { return kTag; }

    // Replaces both arrays.
    void SetKeys(std::vector<D3DXMATRIX> matrices, std::vector<float> times);
    const std::vector<D3DXMATRIX>& GetKeyMatrices() const { return m_matrices; }
    const std::vector<float>& GetKeyTimes() const { return m_times; }
    // Copies the keys and the loop flag, not the target.
    void CopyFrom(const CPPartAnimation& source);

    CPGameObject* GetTarget() const;
    void SetTarget(CPGameObject* target);

    // A looping animation starts its next pass after the last step.
    bool IsLooping() const { return m_loop; }
    void SetLoop(bool loop) { m_loop = loop; }

    int GetKeyIndex() const { return m_keyIndex; }
    float GetTime() const { return m_time; }
    // The blend of the current key and the next at the current time.
    D3DXMATRIX GetCurrentMatrix() const;

    // A new part animation with this one's keys and loop flag, stepping `target`.
    virtual CPRefPtrT<CPPartAnimation> CopyFor(CPGameObject* target) const;

private:
    int StepCount() const;
    bool Advance(CPGameObject* target);
    bool EndPass(CPGameObject* target);
    void PlaceTarget(CPGameObject& target) const;

    std::vector<D3DXMATRIX> m_matrices;
    std::vector<float> m_times;
    CPWeakRef<CPGameObject> m_target;
    float m_time = 0.0f;
    int m_keyIndex = 0;
    bool m_loop = false;
};
