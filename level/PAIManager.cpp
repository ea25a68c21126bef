/*
 * Holds the AI_Vehicle controllers in two lists, opponents and traffic, and drives their cars with
 * a bounded frame time. CreateControllers has to run first: SetUp and SetTarget reach a controller
 * through GetController and silently do nothing while the index has none. The destructor goes
 * through Reset, which lets the cars go before the controllers are destroyed.
 */
#include "level/PAIManager.h"

#include "car/PVehicle.h"
#include "core/Globals.h"

#include <algorithm>
#include <cmath>

namespace
{

// The longest frame the drivers take in one update.
constexpr float kMaxFrameTime = 0.1f;

} // namespace

CPAIManager::CPAIManager()
{
    SetKey(kTaskKey);
}

CPAIManager::~CPAIManager()
{
    Reset();
}

unsigned int CPAIManager::GetInstanceSize() const
{
    return sizeof(CPAIManager);
}

std::string CPAIManager::GetTypeName() const
{
    return "CPAIManager";
}

void CPAIManager::Update()
{
    if (!std::isfinite(g_FrameTime) || g_FrameTime < 0.0f)
        return;
    // Time beyond the limit is dropped, not carried over: a frame of 0.5 s drives the cars for 0.1
    // s.
    const float dt = std::min(g_FrameTime, kMaxFrameTime);
    for (const auto& controller : m_opponents)
        controller->Drive(dt);
    if (!m_trafficFlag)
        return;
    for (const auto& controller : m_traffic)
        controller->Drive(dt);
}

void CPAIManager::Reset()
{
    ReleaseAll(m_opponents);
    ReleaseAll(m_traffic);
}

void CPAIManager::ReleaseAll(std::vector<std::unique_ptr<AI_Vehicle>>& controllers)
{
    // The cars are let go while the controllers still exist; clear() then destroys the
    // controllers.
    for (const auto& controller : controllers)
        controller->ReleaseCar();
    controllers.clear();
}

void CPAIManager::CreateControllers(int opponents, int traffic)
{
    // Bounded before the cast, because a negative int would become a huge size_t and the loop
    // below would keep adding controllers.
    const auto opponentCount = static_cast<std::size_t>(std::clamp(opponents, 0, kOpponentCount));
    const auto trafficCount = static_cast<std::size_t>(std::clamp(traffic, 0, kMaxTraffic));
    while (m_opponents.size() < opponentCount)
        m_opponents.push_back(std::make_unique<AI_Vehicle>());
    while (m_traffic.size() < trafficCount)
        m_traffic.push_back(std::make_unique<AI_Vehicle>());
}

void CPAIManager::SetTrafficCount(int count)
{
    // Stores the number only; the traffic list keeps its size until CreateControllers is called.
    m_trafficCount = std::clamp(count, 0, kMaxTraffic);
}

void CPAIManager::SetTarget(int index, int slot, const std::vector<CPLine*>* lines)
{
    if (AI_Vehicle* controller = GetController(index))
        controller->SetTarget(slot, lines);
}

void CPAIManager::SetUp(int index, CPVehicle* car, const D3DXVECTOR3& direction, float speed,
                        CPRefPtrT<CPVehicle> carReference, int limitMin, int limitMax)
{
    if (AI_Vehicle* controller = GetController(index))
        controller->Setup(car, direction, speed, carReference, limitMin, limitMax);
}

AI_Vehicle* CPAIManager::GetController(int index) const
{
    if (index < 0)
        return nullptr;
    if (index < kOpponentCount)
        return static_cast<std::size_t>(index) < m_opponents.size()
                   ? m_opponents[static_cast<std::size_t>(index)].get()
                   : nullptr;
    // The index is at least kOpponentCount here, so the subtraction cannot go negative: index 5 is
    // traffic controller 0.
    const auto trafficIndex = static_cast<std::size_t>(index - kOpponentCount);
    return trafficIndex < m_traffic.size() ? m_traffic[trafficIndex].get() : nullptr;
}
