#pragma once
// The steering record of one computer-driven car (an opponent or a traffic
// car): the car it drives, the direction, speed and driving limits the race
// tick hands it, the target line lists and the level's three splines.
//
// The car is held by reference and still checked on every use, so a car the
// level deleted reads as null and is never touched. The splines are held
// weakly; the target lists are kept as copies of the level's line lists and
// a line is only followed while one of the live splines owns it, so nothing
// the controller keeps outlives the level.

#include "core/PHeldRef.h"
#include "core/PObject.h"
#include "core/PWeakRef.h"
#include "level/PAIDriver.h"
#include "level/PAIRacer.h"
#include "level/PAITrack.h"
#include "platform/d3dx/D3DX9Math.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CPLine;
class CPSpline;
class CPVehicle;

class AI_Vehicle : public CPObject
{
public:
    static constexpr int kTargetCount = 3;
    static constexpr float kScale = 1.0f;
    static constexpr float kDistance = 30.0f;

    AI_Vehicle();
    ~AI_Vehicle() override;
    AI_Vehicle(const AI_Vehicle&) = delete;
    AI_Vehicle& operator=(const AI_Vehicle&) = delete;

    unsigned int GetInstanceSize() const override;
    std::string GetTypeName() const override;

    // Stores the limits; takes the car's position and physics mass (when the
    // car is given); the direction flattened to z = 0 and normalised (a
    // direction without x and y becomes zero); |speed|; holds `carReference`
    // in place of the car held before; sets the reversed flag when the current
    // level runs reversed (never clears it).
    void Setup(CPVehicle* car, const D3DXVECTOR3& direction, float speed,
               CPRefPtrT<CPVehicle> carReference, std::int32_t limitMin, std::int32_t limitMax);
    // Slot 0, 1 or 2 keeps a copy of the line list (empty for null); other
    // slots keep nothing. In every case the three splines are taken again
    // from the current level (none without a level).
    void SetTarget(int slot, const std::vector<CPLine*>* lines);
    // Lets the held car go; nothing when there is none.
    void ReleaseCar();

    // One frame of driving: the driver's inputs become the held car's
    // controls (which a locked car refuses) and, unless the car is locked,
    // go to its car model at once. Nothing without a live car or a physics
    // world. On a track with a path ring the car races (CPAIRacer) among the
    // level's other cars; it backs up when stuck as the line driver does.
    void Drive(float dt);

    float GetScale() const { return m_scale; }
    float GetSpeed() const { return m_speed; }
    const D3DXVECTOR3& GetStartPosition() const { return m_startPosition; }
    const D3DXVECTOR3& GetDirection() const { return m_direction; }
    // The held car while it lives, else null.
    CPVehicle* GetCar() const;
    float GetMass() const { return m_mass; }
    float GetDistance() const { return m_distance; }
    // The line list of slot 0 .. 2 (empty outside).
    const std::vector<CPLine*>& GetTarget(int slot) const;
    // The splines while they live, else null.
    CPSpline* GetPathSpline() const;
    CPSpline* GetLeftSpline() const;
    CPSpline* GetRightSpline() const;
    float GetStartTime() const { return m_startTime; }
    bool IsReversed() const { return m_reversed; }
    std::int32_t GetDrivingLimitMin() const { return m_drivingLimitMin; }
    std::int32_t GetDrivingLimitMax() const { return m_drivingLimitMax; }
    const CPAIDriver& GetDriver() const { return m_driver; }
    const CPAIRacer& GetRacer() const { return m_racer; }
    const CPAITrack& GetTrack() const { return m_track; }
    // The speed the car races at: from its car description's top speed, or
    // the default; a positive upper driving limit caps it.
    float CruiseSpeed() const;

private:
    // The driver's route: target 0's lines, or the path spline's ring when
    // target 0 has none, each followed only while the live path spline owns it.
    CPAIRoute Route() const;
    // Builds the track from the live splines when the targets changed; false
    // when there is no track to race on.
    bool PrepareTrack();

    float m_scale = kScale;
    float m_speed = 0.0f;
    D3DXVECTOR3 m_startPosition{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_direction{0.0f, 0.0f, 0.0f};
    CPHeldRef<CPVehicle> m_car;
    float m_mass = 0.0f;
    float m_distance = kDistance;
    std::array<std::vector<CPLine*>, kTargetCount> m_targets;
    CPWeakRef<CPSpline> m_pathSpline;
    CPWeakRef<CPSpline> m_leftSpline;
    CPWeakRef<CPSpline> m_rightSpline;
    // The path spline's lines when the splines were taken.
    std::vector<CPLine*> m_pathRing;
    float m_startTime = 0.0f;
    bool m_reversed = false;
    std::int32_t m_drivingLimitMin = 0;
    std::int32_t m_drivingLimitMax = 0;
    CPAIDriver m_driver;
    CPAITrack m_track;
    bool m_trackDirty = true;
    CPAIRacer m_racer;
};
