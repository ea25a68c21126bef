/*
 * Runs one race from start to finish, with a tick for each frame in between. Start clears the race
 * state, creates the tick task and binds the views; the task then calls Tick, which runs the steps
 * in a fixed order. The end of the race is decided first, then clocks advance, cars move, and the
 * track, boost and checkpoint tests read the new positions before the camera follows and the scene
 * is drawn. The steps share m_race: its over flag stops further decisions about the result, while
 * finished marks that a result was announced.
 */
#include "Render/PQuadNode.h"
#include "Render/PRender.h"
#include "Render/PRenderQueue.h"
#include "Sound/NSound.h"
#include "Sound/PSoundManager.h"
#include "car/PCar.h"
#include "career/PGameState.h"
#include "core/ConfigSettings.h"
#include "core/DecimalText.h"
#include "core/Globals.h"
#include "core/Heading.h"
#include "core/PAABox.h"
#include "core/PCommandDispatcher.h"
#include "core/PTaskList.h"
#include "core/Random.h"
#include "level/PAIManager.h"
#include "level/PCamera.h"
#include "level/PLevel.h"
#include "level/PLevelBranch.h"
#include "level/PLevelTickTask.h"
#include "world/PPhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace
{

constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
constexpr int kShadowViewKey = 16;
constexpr int kIdentityViewKey = 17;
constexpr int kSecondViewKey = 120;
constexpr int kCarActivationKey = 200;
constexpr float kAuxiliaryTimerEnd = 16.0f;
constexpr float kAutomaticCameraPeriod = 1.5f;
constexpr float kSamplePeriod = 0.05f;
constexpr float kBoostCooldown = 2.0f;
constexpr float kFullNitro = 100.0f;
// A frame never runs more fixed steps than this; a longer hitch is dropped.
constexpr int kMaxFixedStepsPerTick = 10;
// Fixed steps are counted at their rate with this tolerance (in steps), so a
// frame that holds a whole number of steps but for float rounding (0.05 s is
// three) runs all of them.
constexpr double kFixedStepsPerSecond = 60.0;
constexpr double kStepTolerance = 1e-4;
constexpr float kTrackRadius = 40.0f;

void Post(const char* receiver, const char* command, const std::string& parameters = "")
{
    // Without a dispatcher the command is dropped, so callers need no check of their own.
    if (g_CommandDispatcher != nullptr)
        g_CommandDispatcher->SendByName(receiver, command, parameters);
}

// The format must take a string first and a floating-point number second, because the arguments
// are passed in that order. Text beyond 511 characters is cut off.
std::string Format(const char* format, const std::string& text, float value)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, text.c_str(), static_cast<double>(value));
    return buffer;
}

// The seconds truncated to tenths.
float Tenths(float seconds)
{
    // The cast drops the fraction instead of rounding: 3.78 becomes 37.8, then 37, then 3.7.
    return static_cast<float>(static_cast<int>(seconds * 10.0f)) * 0.1f;
}

float ModelSpeedOf(const CPVehicle& car)
{
    // A vehicle without a model counts as standing still, so callers can use the result directly.
    const CPRefPtrT<CPCar> model = car.GetCar();
    return model.IsSet() ? model->GetSpeed() : 0.0f;
}

void PlayFromStart(const char* name)
{
    if (g_SoundManager == nullptr)
        return;
    const CPRefPtrT<CNSound> sound = g_SoundManager->GetSound(name);
    if (!sound.IsSet())
        return;
    // A sound still playing is stopped and rewound first, so a quick second trigger is heard from
    // its beginning.
    if (sound->IsPlaying())
    {
        sound->Stop();
        sound->Rewind();
    }
    sound->Play(0, 0);
}

// A frame time the race can use: one that is not a number, infinite or
// negative counts as no time, so it never reaches the clocks.
float UsableFrameTime(float frameTime)
{
    return std::isfinite(frameTime) && frameTime > 0.0f ? frameTime : 0.0f;
}

// Boost arrows fill the nitro reserve of the cars inside them.
void FillNitro(CPVehicle& car)
{
    if (const CPRefPtrT<CPCar> model = car.GetCar(); model.IsSet())
        model->SetNitroReserve(std::min(model->GetNitroReserve() + kFullNitro, kFullNitro));
}

} // namespace

void CPLevel::Start()
{
    m_race.placeToFinish = 0;
    ClearFinishingOrder();
    m_race.over = false;
    m_race.finished = false;
    m_race.accumulator = 0.0f;
    // Time measured before the race must not count as race time if a tick runs before the next
    // frame time is written.
    g_FrameTime = 0.0f;
    // The tasks are set up after the result flags and the finishing order are cleared, so no tick
    // of the new task sees the previous race's result.
    StartTasks();
    BindViews();
    if (m_playerCar.IsSet())
        m_playerCar->Activate(kCarActivationKey);
    m_stopped = false;
    if (m_levelMesh.IsSet())
        m_levelMesh->Activate(kCarActivationKey);
    // The limit and its reported flag are reset together; a flag left set would keep this race
    // from reporting its own timeout.
    m_race.timeLimit = kStartTimeLimit;
    m_race.timeLimitReported = false;
    SetNumberedCursor(0);
    if (g_GameState != nullptr)
    {
        Post("gamemenu", "set_money", TwoDecimals(g_GameState->GetMoney()));
        Post("gamemenu", "init_game_interface");
        g_GameState->SetCurrentLapTime(0.0f);
        for (auto& [key, progress] : g_GameState->RaceProgress())
        {
            // At most five lap times get the limit as their starting value. The smaller size is
            // used so that a shorter list is not written past its end.
            const std::size_t laps = std::min<std::size_t>(5, progress.lapTimes.size());
            std::fill_n(progress.lapTimes.begin(), laps, g_GameState->GetLapTimeLimit());
        }
    }
    InitRaceProgress();
    m_race.auxiliaryTimers = {0.0f, 0.0f};
    // Read at the end of Start, so the first tick's real elapsed time leaves out the work done
    // above.
    m_race.lastRealTime = m_clock ? m_clock() : 0;
}

void CPLevel::StartTasks()
{
    if (g_AIManager != nullptr)
        g_AIManager->SetKey(CPAIManager::kTaskKey);
    if (g_PhysicsWorld != nullptr)
    {
        // The key is set before the task is added, here and for the tick task below, so the list
        // receives a task that already has its key.
        g_PhysicsWorld->SetKey(CPPhysicsWorld::kTaskKey);
        if (g_TaskList != nullptr)
            g_TaskList->AddTask(g_PhysicsWorld);
    }
    // A tick task left from an earlier race is finished before the pointer is replaced; the
    // assignment alone would destroy it without Detach or Finish.
    StopTickTask();
    m_tickTask = std::make_unique<CPLevelTickTask>(this);
    m_tickTask->SetKey(kTickTaskKey);
    if (g_TaskList != nullptr)
    {
        // The list is given a plain pointer, while m_tickTask keeps the ownership.
        g_TaskList->AddTask(m_tickTask.get());
        if (g_AIManager != nullptr)
            g_TaskList->AddTask(g_AIManager);
    }
}

void CPLevel::StopTickTask()
{
    if (!m_tickTask)
        return;
    // The order matters: once detached, a late Update does nothing, and Finish still needs the
    // object, so it is destroyed last.
    m_tickTask->Detach();
    m_tickTask->Finish();
    m_tickTask.reset();
}

void CPLevel::BindViews()
{
    if (m_camera)
    {
        m_camera->BindMainView(CPCamera::kMainViewKey);
        m_camera->BindSecondView(kSecondViewKey);
    }
    if (g_Render == nullptr)
        return;
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    g_Render->SetViewMatrix(identity, kIdentityViewKey);
    // A w of 0 makes this a directional light for D3DXMatrixShadow, so all shadows fall in
    // parallel.
    const D3DXVECTOR4 light(m_light.Direction.x, m_light.Direction.y, m_light.Direction.z, 0.0f);
    // This plane is z = 0, so the shadow matrix flattens geometry onto ground height zero. It uses
    // the light direction held at the time of this call.
    const D3DXPLANE ground(0.0f, 0.0f, -1.0f, 0.0f);
    D3DXMATRIX shadow;
    D3DXMatrixShadow(&shadow, &light, &ground);
    g_Render->SetViewMatrix(shadow, kShadowViewKey);
}

void CPLevel::SetCameraMode(int mode)
{
    // A mode outside the range from the main to the third view is ignored, and the present view
    // stays.
    if (!m_camera || mode < CPCamera::kMainViewMode || mode > CPCamera::kThirdViewMode)
        return;
    // The level's target and the camera's own target are both set to the player's car, so the two
    // agree before the target is read back below.
    SetCameraTarget(m_playerCar.Get());
    m_camera->SetTarget(m_playerCar.Get());
    m_camera->SetMode(mode);
    CPVehicle* target = GetCameraTarget();
    if (target == nullptr)
        return;
    // The yaw jumps straight to the car's heading. The engine volume follows after SetMode, so its
    // factor is read with the new mode in place.
    m_camera->SnapYaw(HeadingOf(ForwardOf(target->GetRotation())));
    target->SetEngineVolume(g_SoundVolume * m_camera->GetEngineVolumeFactor());
}

void CPLevel::Tick()
{
    const float dt = UsableFrameTime(g_FrameTime);
    // Places entered during a frame are judged at the start of the next tick. Once over is set,
    // the result is not decided again.
    if (!m_race.over)
        DecideRaceEnd();
    // The first timer stops at the first value that reaches 16 and may pass it by part of a frame;
    // the second keeps running.
    if (m_race.auxiliaryTimers[0] < kAuxiliaryTimerEnd)
        m_race.auxiliaryTimers[0] += dt;
    m_race.auxiliaryTimers[1] += dt;
    CountDownCheckpoint(dt);
    if (m_rolling)
        TurnAutomaticCamera(dt);
    AdvanceClocks(dt);
    // While m_rolling is set, the automatic camera takes its turn and the player's car is not
    // stepped.
    if (!m_rolling)
        StepPlayerCar(dt);
    // Read after the player's car has moved, so the stored speed belongs to this frame. Without a
    // target the last speed stays.
    if (const CPVehicle* target = GetCameraTarget())
        m_race.carSpeed = ModelSpeedOf(*target);
    DriveOpponents(dt);
    FollowTrack();
    ApplyBoostArrows(dt);
    PassCheckpoints();
    UpdateCamera(dt);
    if (m_timeAttack)
        RecordAndReplay();
    Draw();
}

int CPLevel::PlayerPlace() const
{
    // Gives 0 to 2 for a place taken, or -1 while the player has none.
    return m_progress.PlaceOf(kPlayerFinisherId);
}

void CPLevel::DecideRaceEnd()
{
    static const char* const kPlaces[] = {"1st", "2nd", "3rd"};
    const int place = PlayerPlace();
    if (place == 0 && m_timeAttack)
    {
        FinishTimeAttack();
        return;
    }
    if (place >= 0)
    {
        // Places count from 0 and stay below 3, so they index the table directly.
        Post("game_interface", "place", kPlaces[place]);
        m_race.over = true;
        // With a negative place to finish, a first place closes the race without announcing a
        // result, and finished stays false.
        if (place == 0 && m_race.placeToFinish < 0)
            return;
        // The player wins by coming in at the required place or better. With placeToFinish at 1,
        // second (1) wins and third (2) loses.
        EndRace(m_race.placeToFinish >= place);
        return;
    }
    // The player has no place here, so once no -1 is left, others hold all three places and the
    // race is lost.
    const bool allTaken =
        std::none_of(m_progress.finishingOrder.begin(), m_progress.finishingOrder.end(),
                     [](std::int32_t id) { return id == -1; });
    if (allTaken)
    {
        m_race.over = true;
        EndRace(false);
    }
}

void CPLevel::EndRace(bool won)
{
    Post("game_interface", "show_message", won ? "finish!" : "lost!");
    Post("jeep", "game_over");
    // Only finished is set here; the callers set over themselves.
    m_race.finished = true;
}

// The last completed lap becomes the level's record when it beats it; a lap
// without a time never does. A level without a record of its own has nothing
// to beat or keep: the finished run ends the race as won.
void CPLevel::FinishTimeAttack()
{
    PLevelRecord* record =
        g_GameState != nullptr ? g_GameState->GetLevelRecord(m_levelNumber) : nullptr;
    // This also covers an absent game state, which the lines below use without another check.
    if (record == nullptr)
    {
        EndRace(true);
        m_race.over = true;
        return;
    }
    const float lapTime = g_GameState->GetLapTime(g_GameState->GetCurrentLap() - 1);
    // The answer to the offer decides the result: the time attack is won only when the new lap is
    // accepted. The recorded samples go along with the lap time.
    const bool taken =
        g_GameState->OfferBestLap(m_levelNumber, lapTime, m_playerCarCopy, m_race.recordedRun);
    EndRace(taken);
    m_race.over = true;
}

void CPLevel::CountDownCheckpoint(float dt)
{
    // The countdown waits for the level to start and for a first checkpoint, and it never runs in
    // a single race. PassCheckpoints refills the timer.
    const bool started = g_GameState != nullptr && g_GameState->IsLevelStarted();
    if (!started || m_race.checkpointsPassed <= 0 || m_race.finished || m_race.over || m_singleRace)
        return;
    m_race.checkpointTimer -= dt;
    if (m_race.checkpointTimer > 0.0f)
        return;
    Post("game_interface", "checkpoint", "timeout!,1");
    EndRace(false);
    // With 0.01 s left, a frame of 0.016 s gives a negative value; it is put back to 0 as the race
    // is lost.
    m_race.checkpointTimer = 0.0f;
    m_race.over = true;
}

void CPLevel::TurnAutomaticCamera(float dt)
{
    m_race.automaticCameraTimer += dt;
    if (m_race.automaticCameraTimer <= kAutomaticCameraPeriod)
        return;
    m_race.automaticCameraTimer = 0.0f;
    // One branch switches to camera mode 0 or 1, the other draws one of three automatic views.
    // Drawing the view already in use changes nothing until the next period.
    if (EngineRand() % 2 == 0)
    {
        SetCameraMode(EngineRand() % 2);
        return;
    }
    const int choice = EngineRand() % 3;
    if (choice == m_race.automaticCameraChoice || !m_camera)
        return;
    m_race.automaticCameraChoice = choice;
    // The rotation restarts with the new view, so it does not continue from the angle the previous
    // one had reached.
    m_race.cameraRotationClock = 0.0f;
    m_race.automaticCameraSide = EngineRand() % 2 == 0 ? 1.0f : -1.0f;
    if (choice == 0)
        m_camera->SetYaw(m_playerHeading);
    else if (choice == 2)
        m_camera->SetYaw(-kPi);
    // One draw in four gives a pitch of -15 degrees, the others -90 degrees.
    m_camera->SetPitch(EngineRand() % 4 == 0 ? -0.2617994f : -kHalfPi);
}

void CPLevel::SelectAutomaticCamera(int choice)
{
    // Selecting the current view again leaves its rotation clock, side and pitch alone, so
    // repeated calls do not make the camera jump.
    if (choice == m_race.automaticCameraChoice)
        return;
    m_race.automaticCameraChoice = choice;
    m_race.cameraRotationClock = 0.0f;
    m_race.automaticCameraSide = EngineRand() % 2 == 0 ? -1.0f : 1.0f;
    // The choice is kept even without a camera, and UpdateCamera hands it over once there is one.
    if (!m_camera)
        return;
    if (choice == 0)
        m_camera->SetYaw(m_playerHeading);
    m_camera->SetPitch(EngineRand() % 4 == 0 ? -0.2617994f : -kHalfPi);
}

void CPLevel::AdvanceClocks(float dt)
{
    m_race.clock += dt;
    m_race.timeLimit -= dt;
    const DWORD now = m_clock ? m_clock() : 0;
    // The camera's rotation runs on real milliseconds, while the race clock uses the frame time.
    // The subtraction is unsigned: from 0xFFFFFFF0 to 0x10 is 32 ms, or 0.032 s. Without a clock
    // both readings are 0.
    const float realElapsed = static_cast<float>(now - m_race.lastRealTime) * 0.001f;
    m_race.lastRealTime = now;
    UpdateRaceTimes(dt);
    m_race.cameraRotationClock += realElapsed;
    // The limit keeps falling after it is set to 0, so the flag is what keeps level_failed from
    // being sent again.
    if (m_race.timeLimit < 0.0f && !m_race.timeLimitReported)
    {
        m_race.timeLimit = 0.0f;
        if (g_CommandDispatcher != nullptr)
            g_CommandDispatcher->SendByCategory("main", "level_failed", "");
        m_race.timeLimitReported = true;
    }
}

void CPLevel::StepPlayerCar(float dt)
{
    // Time too short for a whole step is carried over to the next frame. The cap of ten steps,
    // about 0.167 s, keeps a slow frame from causing ever more work.
    m_race.accumulator =
        std::min(m_race.accumulator + dt, kMaxFixedStepsPerTick / kFixedStepsPerSecond);
    // A frame of 0.02 s is 1.2 steps: one runs and about 0.0033 s is kept.
    const int steps =
        static_cast<int>(std::floor(m_race.accumulator * kFixedStepsPerSecond + kStepTolerance));
    for (int step = 0; step < steps; ++step)
    {
        if (m_playerCar.IsSet())
            m_playerCar->Update(kFixedStep);
    }
    // The tolerance can run a step slightly before its time is complete, which would leave a tiny
    // negative rest; it is raised to 0.
    m_race.accumulator = std::max(0.0, m_race.accumulator - steps / kFixedStepsPerSecond);
}

void CPLevel::DriveOpponents(float dt)
{
    for (std::size_t i = 0; i < m_opponents.size(); ++i)
    {
        // The counted copy keeps the car alive through its own update.
        const CPRefPtrT<CPVehicle> car = m_opponents[i];
        if (!car.IsSet())
            continue;
        // The first five opponents are driven each frame, the rest only while trafficReset is set.
        // The controller gets its inputs before the car updates.
        if (i < CPProgressRecords::kTrackedOpponents || m_race.trafficReset)
        {
            if (g_AIManager != nullptr)
            {
                const float speed = ModelSpeedOf(*car);
                // The speed's sign comes from the throttle: at speed 12, a throttle of 0 or more
                // passes -12 and a negative one passes 12.
                g_AIManager->SetUp(static_cast<int>(i), car.Get(), ForwardOf(car->GetRotation()),
                                   car->GetThrottle() >= 0.0f ? -speed : speed, car,
                                   car->GetDrivingLimitMin(), car->GetDrivingLimitMax());
            }
            car->Update(dt);
        }
        if (i < CPProgressRecords::kTrackedOpponents && g_GameState != nullptr)
        {
            const D3DXVECTOR3& position = car->GetPosition();
            // The keys are the slot numbers as text, "0" to "4", and only x and y are kept.
            g_GameState->PanelPositions()[std::to_string(i)] = {position.x, position.y};
        }
    }
}

void CPLevel::FollowTrack()
{
    CPSpline* path = m_paths[kPath].get();
    // Without a path or a player's car, the direction and nearest line found earlier stay in use.
    if (path == nullptr || path->GetLineCount() == 0 || !m_playerCar.IsSet())
        return;
    float radius = kTrackRadius;
    m_race.trackDirection =
        path->FindClosestLine(m_playerCar->GetPosition(), radius, 1, m_race.nearestPathLine, 0);
}

void CPLevel::ApplyBoostArrows(float dt)
{
    // Clamping at 0 lets the cooldown be compared with exactly 0 below.
    m_race.boostCooldown = std::max(m_race.boostCooldown - dt, 0.0f);
    if (!m_playerCar.IsSet())
        return;
    const D3DXVECTOR3& player = m_playerCar->GetPosition();
    for (const CPRefPtrT<CPGameObject>& arrow : m_arrows)
    {
        const CPAABox& box = arrow->GetBoundsBox();
        if (!box.Contains(player))
            continue;
        const CPRefPtrT<CPCar> model = m_playerCar->GetCar();
        // Read before the refill, so the sound plays only when there was something to fill. The
        // exact comparison works because FillNitro caps the reserve at this same value.
        const bool full = model.IsSet() && model->GetNitroReserve() == kFullNitro;
        if (!full && m_race.boostCooldown == 0.0f)
        {
            PlayFromStart("fast");
            m_race.boostCooldown = kBoostCooldown;
        }
        FillNitro(*m_playerCar);
        for (const CPRefPtrT<CPVehicle>& opponent : m_opponents)
        {
            if (opponent.IsSet() && box.Contains(opponent->GetPosition()))
                FillNitro(*opponent);
        }
    }
}

void CPLevel::PassCheckpoints()
{
    if (m_singleRace || !m_playerCar.IsSet())
        return;
    const D3DXVECTOR3& player = m_playerCar->GetPosition();
    const int count = static_cast<int>(m_checkpoints.size());
    for (int i = 0; i < count; ++i)
    {
        const Checkpoint& checkpoint = m_checkpoints[static_cast<std::size_t>(i)];
        // The checkpoint passed last is skipped, so a car staying inside its box is counted once
        // and not in each frame.
        if (!checkpoint.object->GetBoundsBox().Contains(player) || i == m_race.lastCheckpoint ||
            m_race.finished)
            continue;
        // Taken before the count goes up. The count later wraps to 1 and not to 0, so only the
        // first pass after a reset is marked this way.
        const bool first = m_race.checkpointsPassed == 0;
        ++m_race.checkpointsPassed;
        const std::string bonusText =
            g_GameState != nullptr ? g_GameState->GetInfoText("bonus_time") : std::string();
        // The time left is reported as a bonus before the next line overwrites it with this
        // checkpoint's own time.
        if (m_race.checkpointTimer > 0.0f)
            Post("game_interface", "bonus_points",
                 Format("time,%s,%f", bonusText, Tenths(m_race.checkpointTimer)));
        m_race.checkpointTimer = checkpoint.time;
        const int lap = g_GameState != nullptr ? g_GameState->GetCurrentLap() : 0;
        // In lap 3 the pass that completes the round posts no checkpoint message; with four
        // checkpoints that is the fifth pass.
        if (!(lap == 3 && m_race.checkpointsPassed == count + 1))
            Post("game_interface", "checkpoint", first ? "checkpoint!,0" : "checkpoint!,1");
        m_race.lastCheckpoint = i;
        // The pass beyond a full round is the first of the next one: with four checkpoints, 5
        // becomes 1.
        if (m_race.checkpointsPassed > count)
            m_race.checkpointsPassed = 1;
    }
}

void CPLevel::UpdateCamera(float dt)
{
    if (!m_camera)
        return;
    CPCameraFollowInputs inputs;
    inputs.automaticChoice = m_race.automaticCameraChoice;
    inputs.rolling = m_rolling;
    inputs.automaticSide = m_race.automaticCameraSide;
    inputs.rotationClock = m_race.cameraRotationClock;
    m_camera->Follow(inputs);
    // Read after Follow and kept in the level, where the automatic camera uses it as the yaw of
    // view 0.
    m_playerHeading = m_camera->GetCarHeading();
    CPCameraFrame frame;
    frame.frameTime = dt;
    // The rotation clock reaches the camera only while cameraTuning is exactly 0; otherwise the
    // rotation is 0.
    frame.rotation = m_race.cameraTuning == 0.0f ? m_race.cameraRotationClock : 0.0f;
    frame.finished = m_race.finished;
    frame.trackDirection = m_race.trackDirection;
    m_camera->Update(frame);
}

void CPLevel::RecordAndReplay()
{
    // Samples lie more than 0.05 s apart: with frames of 0.02 s, every third frame records one.
    // Each carries its own time, so uneven spacing does no harm on replay.
    if (const CPVehicle* target = GetCameraTarget();
        target != nullptr && m_race.clock - m_race.lastSampleTime > kSamplePeriod)
    {
        m_race.lastSampleTime = m_race.clock;
        m_race.recordedRun.push_back({target->GetPosition(), target->GetRotation(), m_race.clock});
    }
    if (!m_recordObject.IsSet() || g_GameState == nullptr)
        return;
    const PLevelRecord* record = g_GameState->GetLevelRecord(m_levelNumber);
    // ReplaySample needs at least one sample, because its last index would otherwise be -1.
    if (record == nullptr || record->run.empty())
        return;
    ReplaySample(record->run);
}

// The best run's car moves between the samples around the race clock.
void CPLevel::ReplaySample(const std::vector<PRunSample>& run)
{
    const auto last = static_cast<std::int32_t>(run.size()) - 1;
    m_race.sampleIndex = std::clamp(m_race.sampleIndex, 0, last);
    // The index only moves forward, to the first sample not earlier than the clock or to the last
    // one. A new race has to reset it to replay from the start.
    while (run[static_cast<std::size_t>(m_race.sampleIndex)].time < m_race.clock &&
           m_race.sampleIndex < last)
        ++m_race.sampleIndex;
    const PRunSample& current = run[static_cast<std::size_t>(m_race.sampleIndex)];
    // Once the clock has passed the last sample, the car keeps its last position but is still
    // drawn.
    if (current.time >= m_race.clock && m_race.sampleIndex > 0)
    {
        const PRunSample& previous = run[static_cast<std::size_t>(m_race.sampleIndex - 1)];
        const float span = current.time - previous.time;
        // Samples at 1.00 and 1.06 with the clock at 1.03 give t = 0.5. Two samples with equal
        // times give 1, which avoids dividing by zero.
        const float t = span > 0.0f ? (m_race.clock - previous.time) / span : 1.0f;
        const D3DXVECTOR3 position = previous.position + (current.position - previous.position) * t;
        m_recordObject->SetPosition(position.x, position.y, position.z);
        // The rotation is taken whole from the later sample; only the position is interpolated.
        m_recordObject->SetRotation(current.rotation.x, current.rotation.y, current.rotation.z,
                                    current.rotation.w);
        m_recordObject->UpdateTransforms();
    }
    if (g_Render != nullptr)
    {
        if (const CPRefPtrT<CPRenderQueue> queue = g_Render->GetRenderQueue(); queue.IsSet())
            queue->AddTree(m_recordObject);
    }
}

void CPLevel::Draw()
{
    const CPRefPtrT<CPRenderQueue> queue =
        g_Render != nullptr ? g_Render->GetRenderQueue() : CPRefPtrT<CPRenderQueue>();
    // Queued drawing needs both a queue and a camera, while the culling below needs only the
    // camera.
    if (queue.IsSet() && m_camera)
    {
        if (g_Plane != 0.0f && m_terrain.IsSet())
            queue->AddTree(m_terrain);
        for (const CPRefPtrT<CPVehicle>& opponent : m_opponents)
        {
            if (opponent.IsSet())
                opponent->Render(*queue, *m_camera);
        }
        if (!m_rolling && m_playerCar.IsSet())
            m_playerCar->Render(*queue, *m_camera);
    }
    if (!m_camera)
        return;
    const CPPerspectiveCamera& view = m_camera->GetMainView();
    // The quad tree takes precedence; the other tree is culled only when there is none.
    if (m_quadTree)
        m_quadTree->Render(view);
    else if (m_tree)
        m_tree->Cull(view);
    UpdateLensFlare();
}
