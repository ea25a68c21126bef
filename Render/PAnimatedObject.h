#pragma once
// A mesh that plays vertex animations by name. Each frame of an animation is
// a complete vertex and index set; the frame drawn is chosen by the total-time
// clock from the start time and the speed. A pass ends when the frame index
// goes back; after the loop limit (above 0) of passes the animation stops and
// keeps drawing the frame before the last. The report target gets
// "animation_stopped" at the stop and "animation_report" once per pass when
// the report frame is reached, each with the target's address; the owner's
// weapon hooks run with them, after the fill has written its frame.
//
// The frame that the counts promise in a frame is the one the fill of that
// frame writes. Owner, target and animations are checked on use: one that has
// ended is left alone.

#include "Render/PAnimation.h"
#include "Render/PAnimationFrame.h"
#include "Render/PMaterial.h"
#include "Render/PRenderNode.h"
#include "Render/PVertexEffect.h"
#include "core/PAnimationRequest.h"
#include "core/PHeldRef.h"
#include "core/PWeakRef.h"

#include <memory>
#include <string>
#include <unordered_map>

class CPAnimatedObject : public CPRenderNode
{
public:
    CPAnimatedObject();
    ~CPAnimatedObject() override;
    CPAnimatedObject(const CPAnimatedObject&) = delete;
    CPAnimatedObject& operator=(const CPAnimatedObject&) = delete;

    unsigned int GetInstanceSize() const override;
    std::string GetTypeName() const override;

    bool IsShared() const override { return false; }
    void SetShared(bool) override {}
    // Those of the frame the next fill writes; 0 without an animation.
    int GetVertexCount() override;
    int GetIndexCount() override;
    void Fill(CPRenderVertex* vertices, CPRenderIndex* indices, int baseIndex, int unused) override;
    void CopyIndices(CPRenderIndex*, int, int&, int&) override {}
    CPRefPtrT<CPMaterial> GetMaterial() const override { return m_material.Ref(); }
    CPRefPtrT<CPRenderNode> CopyFor(CPGameObject* owner) const override;

    // Makes this node a copy of `source`: its animations, the playing state,
    // the target, the material and a clone of each effect. The owner stays
    // this node's own.
    void CopyFrom(const CPAnimatedObject& source);

    // Supplies the world matrix and the weapon hooks; not referenced.
    void SetOwner(CPGameObject* owner);
    CPGameObject* GetOwner() const;
    // Releases the old material and keeps the new one.
    virtual void SetMaterial(CPRefPtrT<CPMaterial> material);

    // The game object's requests (CPGameObjectVisual).
    CPAnimatedObject* AsAnimatedObject() override { return this; }
    void SetVisualMaterial(const CPRefPtrT<CPMaterial>& material) override
    {
        SetMaterial(material);
    }
    void StartVisualAnimation(const CPAnimationRequest& request, bool restart) override;

    // Stores the animation under the name, replacing an earlier one; a null
    // animation is ignored. While the node has no live current animation, this
    // one becomes current and plays (not stopped) from the settings the node
    // has, so a freshly loaded node draws without being started.
    void AddAnimation(const std::string& name, CPAnimation* animation);
    // True when a live animation of that name was added to the node.
    virtual bool HasAnimation(const std::string& name) const;
    // The name of the animation playing, empty when none or once stopped.
    virtual const std::string& GetAnimationName() const { return m_animationName; }
    // Plays the animation named by the request from `startTime` (on the
    // g_TotalTime clock): speed, loop limit (the play count), report frame and
    // target (the report object) from the request; loop count 0, nothing
    // reported yet, no frame drawn yet, not stopped; vertex effects restarted.
    // A name the node does not hold changes nothing.
    virtual void PlayAnimation(const CPAnimationRequest& request, double startTime);

    void AddVertexEffect(std::unique_ptr<CPVertexEffect> effect);
    bool HasEffects() const { return !m_effects.empty(); }
    const CPVertexEffectList& GetEffects() const { return m_effects; }

    bool IsStopped() const { return m_stopped; }
    int GetLoopCount() const { return m_loopCount; }
    int GetLoopLimit() const { return m_loopLimit; }
    // Index of the frame drawn last, -1 when none.
    int GetCurrentFrameIndex() const;
    double GetStartTime() const { return m_startTime; }
    float GetSpeed() const { return m_speed; }
    int GetReportFrame() const { return m_reportFrame; }
    // The receiver of the events (a script task), not referenced; PlayAnimation
    // takes it from the request's report object.
    CPObject* GetTarget() const { return m_target.Get(); }
    void SetTarget(CPObject* target);

private:
    // What the fill of a frame does: the frame it writes and whether it ends a
    // pass, stops the animation or reports.
    struct FramePlan
    {
        CPWeakRef<const CPAnimation> animation;
        const CPAnimationFrame* frame = nullptr; // of `animation`; null: nothing to draw
        int chosenIndex = 0;                     // frame index that the clock gives
        bool wraps = false;
        bool stops = false;
        bool reports = false;
        int generation = 0; // of the play the plan was made for
    };

    const CPAnimation* LiveAnimation() const;
    int ChooseFrameIndex(const CPAnimation& animation) const;
    FramePlan MakePlan() const;
    const FramePlan& PendingPlan();
    void CarryOut(const FramePlan& plan);
    void WriteVertices(const CPAnimationFrame& frame, CPRenderVertex* vertices) const;
    void WriteIndices(const CPAnimationFrame& frame, CPRenderIndex* indices, int baseIndex) const;
    void Notify(bool stopped, bool reported);
    void PostToTarget(const std::string& command) const;

    CPWeakRef<CPGameObject> m_owner;
    CPHeldRef<CPMaterial> m_material;
    std::unordered_map<std::string, CPHeldRef<CPAnimation>> m_animations;
    CPHeldRef<CPAnimation> m_currentAnimation;
    double m_startTime = 0.0;
    int m_loopLimit = 0;
    int m_loopCount = 0;
    int m_reportedFrame = -1;
    int m_reportFrame = -1;
    float m_speed = 1.0f;
    CPWeakRef<CPObject> m_target;
    const CPAnimationFrame* m_currentFrame = nullptr; // in m_currentAnimation
    bool m_stopped = false;
    std::string m_animationName;
    CPVertexEffectList m_effects;
    FramePlan m_pendingPlan;
    bool m_planPending = false;
    int m_plannedFrame = 0; // g_FrameCounter when the pending plan was made
    int m_generation = 0;   // counts the plays and copies
};
