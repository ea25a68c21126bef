/*
 * Draws a vertex animation in two steps: the count getters settle a plan for the frame, and Fill
 * writes what that plan names and then moves the playing state on. MakePlan only reads the state;
 * CarryOut applies the changes and sends the events last. PlayAnimation, CopyFrom and
 * AddAnimation, when it sets a current animation, raise m_generation, so that a plan made earlier
 * can still fill the space its counts promised without touching the newer state.
 */
#include "Render/PAnimatedObject.h"

#include "Render/RenderVertexTransform.h"
#include "core/Globals.h"
#include "core/PCommandDispatcher.h"
#include "core/PGameObject.h"
#include "core/PObjectHandles.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace
{
constexpr std::size_t kAnimationBuckets = 100;
constexpr char kStoppedCommand[] = "animation_stopped";
constexpr char kReportCommand[] = "animation_report";

// The frame a stopped animation keeps showing: the one before the last.
const CPAnimationFrame* StopFrame(const CPAnimation& animation)
{
    // With 5 frames this is index 3; with 1 frame the maximum keeps it at 0.
    return animation.GetFrame(std::max(animation.GetFrameCount() - 2, 0));
}
} // namespace

CPAnimatedObject::CPAnimatedObject() : m_animations(kAnimationBuckets) {}

CPAnimatedObject::~CPAnimatedObject() = default;

unsigned int CPAnimatedObject::GetInstanceSize() const
{
    return sizeof(CPAnimatedObject);
}

std::string CPAnimatedObject::GetTypeName() const
{
    return "CPAnimatedObject";
}

const CPAnimation* CPAnimatedObject::LiveAnimation() const
{
    const CPAnimation* animation = m_currentAnimation.Get();
    // An animation without frames counts as none, so callers may rely on at least one frame.
    return animation != nullptr && animation->GetFrameCount() > 0 ? animation : nullptr;
}

// The frame index for the total time: the time into the pass (wrapped by the
// length when there is one) over the frame time, clamped to the frames.
int CPAnimatedObject::ChooseFrameIndex(const CPAnimation& animation) const
{
    // With 4 frames of 0.5 (length 2.0), a time of 5.0 wraps to 1.0 and gives frame 2.
    double t = (g_TotalTime - m_startTime) * m_speed;
    const double length = animation.GetLength();
    if (length > 0.0 && t > length)
    {
        t = std::fmod(t, length);
        // An exact multiple of the length belongs to the end of a pass: 4.0 becomes 2.0, index 4,
        // clamped to frame 3 instead of jumping to 0.
        if (t == 0.0)
            t = length;
    }
    const double frameTime = animation.GetFrameTime();
    const double index = frameTime > 0.0 ? std::trunc(t / frameTime) : 0.0;
    const double last = animation.GetFrameCount() - 1;
    // A start time still ahead gives a negative time, which shows frame 0 until the clock gets
    // there.
    if (!(index > 0.0)) // also for NaN
        return 0;
    // The minimum is taken as doubles, so a huge index is cut down before the cast to int.
    return static_cast<int>(std::min(index, last));
}

CPAnimatedObject::FramePlan CPAnimatedObject::MakePlan() const
{
    FramePlan plan;
    const CPAnimation* animation = LiveAnimation();
    // The fill needs the owner's world matrix, so without an owner the plan stays empty and both
    // counts are 0.
    if (animation == nullptr || GetOwner() == nullptr)
        return plan;
    plan.animation = animation;
    plan.generation = m_generation;
    if (m_stopped)
    {
        plan.frame = m_currentFrame;
        return plan;
    }
    const CPAnimationFrame* chosen = animation->GetFrame(ChooseFrameIndex(*animation));
    if (chosen == nullptr)
        return plan;
    plan.frame = chosen;
    // Going from frame 6 to frame 1 ends a pass. After PlayAnimation there is no current frame, so
    // the first plan cannot wrap.
    plan.wraps = m_currentFrame != nullptr && m_currentFrame->index > chosen->index;
    // The 1 is the pass ending now, which CarryOut has not counted yet: with a limit of 2, the
    // first wrap gives 1 and plays on, the second gives 2 and stops.
    plan.stops = plan.wraps && m_loopLimit > 0 && m_loopCount + 1 >= m_loopLimit;
    if (plan.stops)
        plan.frame = StopFrame(*animation);
    // CarryOut clears the reported frame on a wrap, so the plan already treats it as cleared and
    // the new pass can report on its first frame.
    const int reported = plan.wraps ? -1 : m_reportedFrame;
    // Reaching or passing the report frame is enough: with report frame 3, a step from 2 to 5
    // reports at 5, and the stored 5 blocks further reports in that pass.
    plan.reports =
        !plan.stops && m_reportFrame >= 0 && reported == -1 && chosen->index >= m_reportFrame;
    plan.chosenIndex = chosen->index;
    return plan;
}

// This frame's plan: made once by the first asker and kept until the fill has
// carried it out (or the frame is over).
const CPAnimatedObject::FramePlan& CPAnimatedObject::PendingPlan()
{
    // Both counts and the fill must name the same frame, or the fill could write more than the
    // counts announced when an animation is started in between.
    if (!m_planPending || m_plannedFrame != g_FrameCounter)
    {
        m_pendingPlan = MakePlan();
        m_planPending = true;
        m_plannedFrame = g_FrameCounter;
    }
    return m_pendingPlan;
}

int CPAnimatedObject::GetVertexCount()
{
    const FramePlan& plan = PendingPlan();
    return plan.frame != nullptr ? static_cast<int>(plan.frame->vertices.size()) : 0;
}

int CPAnimatedObject::GetIndexCount()
{
    const FramePlan& plan = PendingPlan();
    return plan.frame != nullptr ? static_cast<int>(plan.frame->indices.size()) : 0;
}

void CPAnimatedObject::Fill(CPRenderVertex* vertices, CPRenderIndex* indices, int baseIndex, int)
{
    // A copy, because the hooks run from CarryOut may ask for counts again and so overwrite
    // m_pendingPlan while this plan is in use.
    const FramePlan plan = PendingPlan();
    m_planPending = false;
    // The frame promised by the counts is written while its animation lives;
    // the state moves on only when no other play started in between.
    if (plan.frame == nullptr || plan.animation.Get() == nullptr || GetOwner() == nullptr)
        return;
    WriteVertices(*plan.frame, vertices);
    WriteIndices(*plan.frame, indices, baseIndex);
    if (plan.generation == m_generation)
        CarryOut(plan);
}

void CPAnimatedObject::WriteVertices(const CPAnimationFrame& frame, CPRenderVertex* vertices) const
{
    const D3DXMATRIX& world = GetOwner()->GetWorldMatrix();
    const int count = static_cast<int>(frame.vertices.size());
    for (int i = 0; i < count; ++i)
    {
        CPRenderVertex vertex = frame.vertices[i];
        TransformVertexInto(world, frame.vertices[i], vertex);
        vertices[i] = vertex;
    }
    // The effects work in place on the transformed vertices, in list order, each on the result of
    // the one before.
    for (const auto& effect : m_effects)
        effect->Apply(vertices, vertices, count);
}

void CPAnimatedObject::WriteIndices(const CPAnimationFrame& frame, CPRenderIndex* indices,
                                    int baseIndex) const
{
    // A negative determinant means the world matrix mirrors the mesh, which reverses the winding
    // of its triangles.
    const bool mirrored = UpperDeterminant(GetOwner()->GetWorldMatrix()) < 0.0f;
    WriteTriangleIndices(frame.indices.data(), frame.indices.size(), baseIndex, mirrored, indices);
}

// The state changes of the plan, then the events and the owner's hooks, which
// may start another animation.
void CPAnimatedObject::CarryOut(const FramePlan& plan)
{
    // A stopped node keeps its frame, and returning here keeps the stop event from being sent
    // again with each fill.
    if (m_stopped)
        return;
    if (plan.wraps)
    {
        m_reportedFrame = -1;
        ++m_loopCount;
    }
    if (plan.stops)
    {
        m_stopped = true;
        m_currentFrame = plan.frame;
        // With the name empty, StartVisualAnimation can start the same animation again without a
        // forced restart.
        m_animationName.clear();
    }
    else
        m_currentFrame = plan.frame;
    if (plan.reports)
        m_reportedFrame = plan.chosenIndex;
    // Must stay last: a hook may call PlayAnimation, and changes made after it would overwrite the
    // state of the new play.
    Notify(plan.stops, plan.reports);
}

void CPAnimatedObject::Notify(bool stopped, bool reported)
{
    if (stopped)
    {
        PostToTarget(kStoppedCommand);
        // The owner is looked up after the post, not before, in case handling the command ended
        // it.
        if (CPGameObject* owner = GetOwner())
            owner->OnWeaponAnimationEnd();
    }
    if (reported)
    {
        PostToTarget(kReportCommand);
        if (CPGameObject* owner = GetOwner())
            owner->UpdateWeapon();
    }
}

void CPAnimatedObject::PostToTarget(const std::string& command) const
{
    CPObject* target = m_target.Get();
    if (target != nullptr && g_CommandDispatcher != nullptr)
        g_CommandDispatcher->SendToObject(target, command, ObjectHandleText(target));
}

CPRefPtrT<CPRenderNode> CPAnimatedObject::CopyFor(CPGameObject* owner) const
{
    auto* copy = new CPAnimatedObject;
    copy->SetOwner(owner);
    copy->CopyFrom(*this);
    return copy;
}

void CPAnimatedObject::CopyFrom(const CPAnimatedObject& source)
{
    if (&source == this)
        return;
    // Merges into the map: names that only this node holds stay.
    for (const auto& [name, animation] : source.m_animations)
        m_animations[name] = animation;
    m_currentAnimation = source.m_currentAnimation;
    m_startTime = source.m_startTime;
    m_loopLimit = source.m_loopLimit;
    m_loopCount = source.m_loopCount;
    m_reportedFrame = source.m_reportedFrame;
    m_reportFrame = source.m_reportFrame;
    m_speed = source.m_speed;
    m_target = source.m_target;
    // The pointer stays valid because both nodes now refer to the same animation object, not to a
    // copy of it.
    m_currentFrame = source.m_currentFrame;
    m_stopped = source.m_stopped;
    m_animationName = source.m_animationName;
    m_material = source.m_material;
    m_effects = CloneVertexEffects(source.m_effects);
    ++m_generation;
}

void CPAnimatedObject::SetTarget(CPObject* target)
{
    m_target = target;
}

void CPAnimatedObject::SetOwner(CPGameObject* owner)
{
    m_owner = owner;
}

CPGameObject* CPAnimatedObject::GetOwner() const
{
    return m_owner.Get();
}

void CPAnimatedObject::SetMaterial(CPRefPtrT<CPMaterial> material)
{
    m_material = material.Get();
}

void CPAnimatedObject::AddAnimation(const std::string& name, CPAnimation* animation)
{
    if (animation == nullptr)
        return;
    m_animations[name] = animation;
    // Replacing the animation that is playing does not switch to the new one; m_currentAnimation
    // keeps the old object until the next PlayAnimation.
    if (m_currentAnimation.Get() != nullptr)
        return;
    m_currentAnimation = animation;
    // The old pointer belonged to the animation that is gone. m_animationName is left alone, so a
    // fresh node draws while its name is still empty.
    m_currentFrame = nullptr;
    m_stopped = false;
    ++m_generation;
}

bool CPAnimatedObject::HasAnimation(const std::string& name) const
{
    const auto found = m_animations.find(name);
    return found != m_animations.end() && found->second.Get() != nullptr;
}

void CPAnimatedObject::StartVisualAnimation(const CPAnimationRequest& request, bool restart)
{
    if (!restart && GetAnimationName() == request.name)
        return;
    // A positive offset puts the start in the future and so holds frame 0 until then.
    if (HasAnimation(request.name))
        PlayAnimation(request, g_TotalTime + request.startOffset);
}

void CPAnimatedObject::PlayAnimation(const CPAnimationRequest& request, double startTime)
{
    const auto found = m_animations.find(request.name);
    if (found == m_animations.end() || found->second.Get() == nullptr)
        return;
    m_animationName = request.name;
    m_currentAnimation = found->second;
    m_startTime = startTime;
    m_loopLimit = request.playCount;
    m_loopCount = 0;
    m_reportedFrame = -1;
    m_reportFrame = request.reportFrame;
    m_speed = request.speed;
    // An index left from the previous animation could otherwise look like the end of a pass.
    m_currentFrame = nullptr;
    m_target = request.reportObject.Get();
    m_stopped = false;
    ++m_generation;
    ResetVertexEffects(m_effects);
}

void CPAnimatedObject::AddVertexEffect(std::unique_ptr<CPVertexEffect> effect)
{
    AppendVertexEffect(m_effects, std::move(effect));
}

int CPAnimatedObject::GetCurrentFrameIndex() const
{
    // The frame lies inside the animation, so its index is read only while that animation lives.
    return m_currentFrame != nullptr && LiveAnimation() != nullptr ? m_currentFrame->index : -1;
}
