#include "core/PPartAnimation.h"

#include "core/Globals.h"
#include "core/PGameObject.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

CPPartAnimation::CPPartAnimation() = default;

unsigned int CPPartAnimation::GetInstanceSize() const
{
    return sizeof(CPPartAnimation);
}

std::string CPPartAnimation::GetTypeName() const
{
    return "CPPartAnimation";
}

// Key times that are negative or not numbers count as 0, so a pass never
// gains time by stepping.
void CPPartAnimation::SetKeys(std::vector<D3DXMATRIX> matrices, std::vector<float> times)
{
    for (float& time : times)
    {
        if (!(time > 0.0f))
            time = 0.0f;
    }
    m_matrices = std::move(matrices);
    m_times = std::move(times);
    m_keyIndex = 0;
    m_time = 0.0f;
}

void CPPartAnimation::CopyFrom(const CPPartAnimation& source)
{
    if (&source == this)
        return;
    SetKeys(source.m_matrices, source.m_times);
    m_loop = source.m_loop;
}

CPRefPtrT<CPPartAnimation> CPPartAnimation::CopyFor(CPGameObject* target) const
{
    auto* copy = new CPPartAnimation;
    copy->CopyFrom(*this);
    copy->SetTarget(target);
    return copy;
}

CPGameObject* CPPartAnimation::GetTarget() const
{
    return m_target.Get();
}

void CPPartAnimation::SetTarget(CPGameObject* target)
{
    m_target = target;
}

// The steps of one pass: a pass ends when the key index reaches the number
// of key times less 2 (and never needs a key matrix that is missing). Fewer
// keys still make one step, so any pass ends.
int CPPartAnimation::StepCount() const
{
    const int byTimes = static_cast<int>(m_times.size()) - 2;
    const int byMatrices = static_cast<int>(m_matrices.size()) - 1;
    return std::max(std::min(byTimes, byMatrices), 1);
}

void CPPartAnimation::Update()
{
    CPGameObject* target = GetTarget();
    if (target == nullptr || m_times.empty() || IsFinished())
        return;
    m_time += g_FrameTime;
    if (!std::isfinite(m_time))
        m_time = 0.0f;
    if (!Advance(target))
        return;
    PlaceTarget(*target);
    target->UpdateTransforms();
}

// Steps on while the time is past the current step; false when the pass ended
// and the task finished. A looping animation ends at most two passes in one
// update, whatever rounding leaves of the time.
bool CPPartAnimation::Advance(CPGameObject* target)
{
    int passesEnded = 0;
    while (m_keyIndex < static_cast<int>(m_times.size()) && m_time > m_times[m_keyIndex])
    {
        m_time -= m_times[m_keyIndex];
        if (++m_keyIndex < StepCount())
            continue;
        if (!EndPass(target))
            return false;
        if (++passesEnded == 2)
            m_time = 0.0f;
    }
    return true;
}

// Tells the target; a looping animation starts the next pass (whole passes
// that fit into the time are skipped), another finishes at its last key.
bool CPPartAnimation::EndPass(CPGameObject* target)
{
    if (!m_loop)
    {
        target->OnAnimationEnd();
        m_time = 0.0f;
        PlaceTarget(*target);
        target->UpdateTransforms();
        m_keyIndex = 0;
        Finish();
        return false;
    }
    m_keyIndex = 0;
    target->OnAnimationEnd();
    double passTime = 0.0;
    for (int step = 0; step < StepCount() && step < static_cast<int>(m_times.size()); ++step)
        passTime += m_times[step];
    if (passTime <= 0.0)
        m_time = 0.0f;
    else if (m_time > passTime)
        m_time = static_cast<float>(std::fmod(static_cast<double>(m_time), passTime));
    return true;
}

D3DXMATRIX CPPartAnimation::GetCurrentMatrix() const
{
    D3DXMATRIX matrix;
    D3DXMatrixIdentity(&matrix);
    if (m_matrices.empty())
        return matrix;
    const std::size_t last = m_matrices.size() - 1;
    const std::size_t from = std::min<std::size_t>(m_keyIndex, last);
    const std::size_t to = std::min<std::size_t>(from + 1, last);
    float fraction = 0.0f;
    if (static_cast<std::size_t>(m_keyIndex) < m_times.size() && m_times[m_keyIndex] > 0.0f)
        fraction = std::clamp(m_time / m_times[m_keyIndex], 0.0f, 1.0f);
    return m_matrices[from] + (m_matrices[to] - m_matrices[from]) * fraction;
}

// The matrix of the moment becomes the target's local placement: its
// translation the position, its rotation the rotation. A matrix that cannot be
// taken apart (no scale) leaves the target where it is.
void CPPartAnimation::PlaceTarget(CPGameObject& target) const
{
    const D3DXMATRIX matrix = GetCurrentMatrix();
    D3DXVECTOR3 scale;
    D3DXQUATERNION rotation;
    D3DXVECTOR3 translation;
    if (FAILED(D3DXMatrixDecompose(&scale, &rotation, &translation, &matrix)))
        return;
    target.SetRotation(rotation.x, rotation.y, rotation.z, rotation.w);
    target.SetPosition(translation.x, translation.y, translation.z);
}
