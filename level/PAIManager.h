#pragma once
// The opponents' manager (g_AIManager): the controllers of the computer-driven
// cars, the five opponents at indexes 0 to 4 and the traffic cars at 5 + k,
// with the level's traffic count and flag. As a task (key 100) it drives every
// controller's car once per frame, before the physics world steps (400); the
// traffic controllers drive only while the traffic flag is set.
//
// Every index and count from outside is bounded: an index that addresses no
// controller does nothing, and the lists never grow beyond kOpponentCount and
// kMaxTraffic controllers.

#include "core/PRefPtr.h"
#include "core/PTask.h"
#include "level/AI_Vehicle.h"
#include "platform/d3dx/D3DX9Math.h"

#include <memory>
#include <string>
#include <vector>

class CPLine;
class CPVehicle;

class CPAIManager : public CPTask
{
public:
    static constexpr int kTaskKey = 100;
    static constexpr int kOpponentCount = 5;
    static constexpr int kMaxTraffic = 64;

    CPAIManager();
    ~CPAIManager() override;
    CPAIManager(const CPAIManager&) = delete;
    CPAIManager& operator=(const CPAIManager&) = delete;

    unsigned int GetInstanceSize() const override;
    std::string GetTypeName() const override;
    int GetTag() const override { return 0; }
    // Drives every controller's car for g_FrameTime (a frame time that is not
    // a finite number of zero or more drives nothing).
    void Update() override;

    // Every controller of both lists lets its car go; both lists are emptied.
    void Reset();
    // Adds controllers until the opponents list holds `opponents` (0 to 5)
    // and the traffic list `traffic` (0 to kMaxTraffic); counts outside are
    // bounded, controllers already there stay.
    void CreateControllers(int opponents, int traffic);

    int GetTrafficCount() const { return m_trafficCount; }
    // Bounded to 0 .. kMaxTraffic.
    void SetTrafficCount(int count);
    bool GetTrafficFlag() const { return m_trafficFlag; }
    void SetTrafficFlag(bool flag) { m_trafficFlag = flag; }

    // The controller at `index` takes the line list into its target `slot`.
    void SetTarget(int index, int slot, const std::vector<CPLine*>* lines);
    // The controller at `index` is set up with the car and its values.
    void SetUp(int index, CPVehicle* car, const D3DXVECTOR3& direction, float speed,
               CPRefPtrT<CPVehicle> carReference, int limitMin, int limitMax);
    // 0 .. 4: the opponents list; 5 and above: the traffic list at index - 5;
    // null for every index that addresses no controller.
    AI_Vehicle* GetController(int index) const;
    int GetOpponentControllerCount() const { return static_cast<int>(m_opponents.size()); }
    int GetTrafficControllerCount() const { return static_cast<int>(m_traffic.size()); }

private:
    static void ReleaseAll(std::vector<std::unique_ptr<AI_Vehicle>>& controllers);

    std::vector<std::unique_ptr<AI_Vehicle>> m_opponents;
    std::vector<std::unique_ptr<AI_Vehicle>> m_traffic;
    int m_trafficCount = 0;
    bool m_trafficFlag = true;
};
