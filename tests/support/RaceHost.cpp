/*
 * Runs a whole race frame by frame without the game's own main loop. The constructor sets the
 * globals and writes the level files, Start loads the level, and Frame then advances drivers,
 * physics, level, tasks, drawing and referee in a fixed order. RunRace repeats Frame until the
 * referee has counted enough laps for every car or time runs out. The lap counts of the game state
 * are read separately, so a test can compare them with the referee's.
 */
#include "tests/support/RaceHost.h"

#include "car/PCar.h"
#include "core/ConfigSettings.h"
#include "core/Globals.h"
#include "core/PPartAnimation.h"
#include "tests/support/LevelFileBuilder.h"
#include "weapons/PEffectPoolTask.h"

#include <string>

RaceHost::RaceHost(int opponents, std::int32_t laps)
    : RaceHost(
          laps,
          [opponents](const TempFolder& folder)
          { LevelFileBuilder::WriteSmallLevel(folder, LevelFileBuilder::RaceLevel(opponents)); },
          RaceLevelReferee())
{
}

// The old g_Rolling is saved in the initialiser list, before the body overwrites it. Start loads
// kSmallLevelName, so `writeLevel` has to write a level of that name. Only one host should live at
// a time, since g_AIManager points to this one's manager.
RaceHost::RaceHost(std::int32_t laps, const std::function<void(const TempFolder&)>& writeLevel,
                   RaceReferee referee)
    : m_laps(laps), m_referee(std::move(referee)), m_previousRolling(g_Rolling)
{
    g_Rolling = 0;
    g_AIManager = &m_manager;
    m_gameState.SetLapCount(laps);
    m_gameState.ClearRaceData();
    writeLevel(m_folder);
    m_level = std::make_unique<CPLevel>();
    // A clock that stands still gives every run the same reading.
    m_level->SetClock([] { return DWORD{1234}; });
}

RaceHost::~RaceHost()
{
    // The driver goes first because Start gave it the address of the level's path lines. The
    // manager stays reachable through g_AIManager until the level is gone.
    m_playerDriver.reset();
    m_level.reset();
    g_AIManager = nullptr;
    g_Rolling = m_previousRolling;
}

bool RaceHost::Start()
{
    if (!m_level->Load(LevelFileBuilder::kSmallLevelName, false, false) ||
        m_level->GetPlayerCar() == nullptr)
        return false;
    m_level->Start();
    m_level->SetRaceRunning(true);
    m_playerDriver->SetTarget(0, &m_level->GetPathLines());
    // Gives the referee the grid positions before the first frame moves a car.
    m_referee.Watch(RaceTime(), CarPositions());
    return true;
}

RaceReferee RaceHost::RaceLevelReferee()
{
    // The corners are (-120, -80), (120, -80), (120, 80) and (-120, 80) in driving order, with the
    // finish at (0, -80) on the near straight.
    const float x = LevelFileBuilder::kPathWidth * 0.5f;
    const float y = LevelFileBuilder::kPathDepth * 0.5f;
    return RaceReferee({{-x, -y, 0.0f}, {x, -y, 0.0f}, {x, y, 0.0f}, {-x, y, 0.0f}},
                       D3DXVECTOR3(0.0f, -y, 0.0f));
}

void RaceHost::Frame()
{
    ++m_frames;
    ++g_FrameCounter;
    g_FrameTime = kFrameTime;
    g_TotalTime += kFrameTime;
    // Opponents and player are driven before the physics step, so their input acts in this same
    // frame.
    m_manager.Update();
    DrivePlayer();
    EndStage(FrameStageClock::Stage::kOpponents);
    m_world.Update();
    EndStage(FrameStageClock::Stage::kPhysics);
    m_level->Tick();
    EndStage(FrameStageClock::Stage::kLevelTick);
    RunListedTasks();
    EndStage(FrameStageClock::Stage::kEffects);
    m_host.DrawFrame();
    // Watched after physics and level tick, so the referee sees where the cars end this frame.
    m_referee.Watch(RaceTime(), CarPositions());
    EndStage(FrameStageClock::Stage::kReferee);
}

// The effect pool's pass as a game runs it: through the pool's task, when the
// host added one to the task list; the part animations too when asked. The
// tags sort out the other tasks before the type is asked.
void RaceHost::RunListedTasks()
{
    for (CPTask* task : m_runtime.TaskList().GetTasks())
    {
        const int tag = task->GetTag();
        // The pool's task is updated whether or not it is active; part animations must be active
        // and unfinished.
        if (tag == CPEffectPoolTask::kTag)
        {
            if (auto* poolTask = dynamic_cast<CPEffectPoolTask*>(task); poolTask != nullptr)
                poolTask->Update();
        }
        else if (tag == CPPartAnimation::kTag && m_runsPartAnimations && task->IsActive() &&
                 !task->IsFinished())
        {
            if (auto* animation = dynamic_cast<CPPartAnimation*>(task); animation != nullptr)
                animation->Update();
        }
    }
}

void RaceHost::SetStageClock(FrameStageClock* clock)
{
    // Only the pointer is kept, so the clock must outlive the frames that use it.
    m_stageClock = clock;
    m_host.SetStageClock(clock);
}

void RaceHost::DrivePlayer()
{
    CPVehicle* player = m_level->GetPlayerCar();
    if (player == nullptr)
        return;
    const CPRefPtrT<CPCar> model = player->GetCar();
    const float speed = model.IsSet() ? model->GetSpeed() : 0.0f;
    D3DXMATRIX turn;
    D3DXMatrixRotationQuaternion(&turn, &player->GetRotation());
    // The cars' local forward is -y. With the quarter turn about z used at the start this becomes
    // +x.
    const D3DXVECTOR3 back(0.0f, -1.0f, 0.0f);
    D3DXVECTOR3 forward;
    D3DXVec3TransformNormal(&forward, &back, &turn);
    m_playerDriver->Setup(player, forward, speed, player, 0, 0);
    m_playerDriver->Drive(kFrameTime);
}

// Counts simulated seconds, not real ones. A result below maxSeconds means every car finished; the
// last frame may carry it slightly past the limit.
float RaceHost::RunRace(float maxSeconds)
{
    float seconds = 0.0f;
    while (seconds < maxSeconds && !EveryCarFinished())
    {
        Frame();
        seconds += kFrameTime;
    }
    return seconds;
}

std::int32_t RaceHost::PlayerLapsDone() const
{
    // The current lap counts from 1, so during lap 3 two laps are done.
    return m_gameState.GetCurrentLap() - 1;
}

std::int32_t RaceHost::OpponentLapsDone(std::size_t i) const
{
    const auto& opponents = m_level->GetOpponents();
    if (i >= opponents.size())
        return 0;
    // The index keeps opponents with the same car name apart: name "a" at index 2 gives "a2".
    const std::string key = opponents[i]->GetCarName() + std::to_string(i);
    return m_gameState.FindRaceProgress(key).lap - 1;
}

bool RaceHost::EveryCarFinished() const
{
    // Car 0 is the player and opponent i is car i + 1, the order Cars builds, hence the <= in the
    // test.
    for (std::size_t car = 0; car <= m_level->GetOpponents().size(); ++car)
    {
        if (m_referee.LapsDone(car) < m_laps)
            return false;
    }
    return true;
}

std::vector<CPVehicle*> RaceHost::Cars() const
{
    // The pointers are borrowed from the level. CarPositions dereferences each one, so it needs a
    // loaded level with a player car.
    std::vector<CPVehicle*> cars{m_level->GetPlayerCar()};
    for (const CPRefPtrT<CPVehicle>& opponent : m_level->GetOpponents())
        cars.push_back(opponent.Get());
    return cars;
}

std::vector<D3DXVECTOR3> RaceHost::CarPositions() const
{
    std::vector<D3DXVECTOR3> positions;
    for (const CPVehicle* car : Cars())
        positions.push_back(car->GetPosition());
    return positions;
}
