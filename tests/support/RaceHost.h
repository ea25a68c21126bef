#pragma once
// A headless race on the race level of LevelFileBuilder: the host's objects
// (game folder, renderer, task list and dispatcher, scene loader, physics
// world, game state, opponents' manager), the level loaded with its player
// and opponents, and a driver of the same kind as the opponents' at the
// player's wheel. Frame runs one frame as the host does: the opponents'
// manager, the player's driver, the physics world, the level's tick, the
// effect pool's task (when the host added one to the task list: the pool's
// pass runs once a frame, through its task) and the frame draw.

#include "Render/PSceneLoader.h"
#include "career/PGameState.h"
#include "level/AI_Vehicle.h"
#include "level/PAIManager.h"
#include "level/PLevel.h"
#include "tests/support/FrameStageClock.h"
#include "tests/support/RaceReferee.h"
#include "tests/support/RenderTestHost.h"
#include "tests/support/ScopedLevelGlobals.h"
#include "tests/support/ScopedRuntime.h"
#include "tests/support/TempFolder.h"
#include "world/PPhysicsWorld.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class RaceHost
{
public:
    static constexpr float kFrameTime = 1.0f / 60.0f;

    // Writes the race level with `opponents` opponents; `laps` laps.
    RaceHost(int opponents, std::int32_t laps);
    // A race of `laps` laps on the level "level1" that `writeLevel` writes
    // into the game folder, watched by `referee`.
    RaceHost(std::int32_t laps, const std::function<void(const TempFolder&)>& writeLevel,
             RaceReferee referee);
    // The referee of the race level: its centreline and finish line.
    static RaceReferee RaceLevelReferee();
    ~RaceHost();
    RaceHost(const RaceHost&) = delete;
    RaceHost& operator=(const RaceHost&) = delete;

    // Loads the level and starts the race with the lap timing on. False when
    // the level did not load.
    bool Start();
    void Frame();
    // Frames until the referee saw every car finish its laps or
    // `maxSeconds` passed; the simulated seconds run.
    float RunRace(float maxSeconds);
    // Laps the engine counted for the player and opponent i.
    std::int32_t PlayerLapsDone() const;
    std::int32_t OpponentLapsDone(std::size_t i) const;
    // The referee saw every car finish its laps.
    bool EveryCarFinished() const;
    // Watches every frame from the start, the player car as car 0 and
    // opponent i as car i + 1.
    const RaceReferee& Referee() const { return m_referee; }
    // Seconds since the race started.
    float RaceTime() const { return static_cast<float>(m_frames * double{kFrameTime}); }
    // The player car's position, then every opponent's in order.
    std::vector<D3DXVECTOR3> CarPositions() const;
    // The player car, then every opponent in order.
    std::vector<CPVehicle*> Cars() const;

    // Told as each stage of Frame ends; null for none.
    void SetStageClock(FrameStageClock* clock);
    // While set, each frame also runs the part animations of the task list
    // (the level objects' idle animations), as a game's task list would;
    // off by default.
    void SetRunsPartAnimations(bool run) { m_runsPartAnimations = run; }

    CPLevel& Level() const { return *m_level; }
    RenderTestHost& RenderHost() { return m_host; }
    CPGameState& GameState() { return m_gameState; }
    ScopedRuntime& Runtime() { return m_runtime; }
    const TempFolder& Folder() const { return m_folder; }

private:
    void DrivePlayer();
    void RunListedTasks();
    void EndStage(FrameStageClock::Stage stage) const
    {
        if (m_stageClock != nullptr)
            m_stageClock->StageEnded(stage);
    }

    std::int32_t m_laps;
    std::int64_t m_frames = 0;
    FrameStageClock* m_stageClock = nullptr;
    bool m_runsPartAnimations = false;
    RaceReferee m_referee;
    std::int32_t m_previousRolling;
    TempFolder m_folder;
    RenderTestHost m_host;
    ScopedRuntime m_runtime;
    CPSceneLoader m_loader;
    CPPhysicsWorld m_world;
    CPGameState m_gameState;
    ScopedLevelGlobals m_globals{m_loader, m_world, m_gameState};
    CPAIManager m_manager;
    std::unique_ptr<AI_Vehicle> m_playerDriver = std::make_unique<AI_Vehicle>();
    std::unique_ptr<CPLevel> m_level;
};
