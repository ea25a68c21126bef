#pragma once
// What one race on the level keeps from frame to frame: its clocks, time
// limit and end, the checkpoint count, the automatic and chase camera's
// state, the fixed-step accumulator, the recorded run and the track facts
// the opponents and the progress follow. The level starts it with each race
// and its tick advances it.

#include "career/PLevelRecord.h"
#include "platform/win32/Win32Types.h"

#include <array>
#include <cstdint>
#include <vector>

class CPLine;

struct CPRaceState
{
    static constexpr float kStartTimeLimit = 600.0f;

    // No checkpoint passed and the next one's clock at 0.
    void ResetCheckpoints();
    // The run's samples start again at the race's start.
    void ResetSampling();

    bool running = false;
    float clock = 0.0f;
    float lastSampleTime = 0.0f;
    std::int32_t sampleIndex = 0;
    float checkpointTimer = 0.0f;
    int lastCheckpoint = -1;
    int checkpointsPassed = 0;
    float timeLimit = kStartTimeLimit;
    bool timeLimitReported = false;
    std::int32_t placeToFinish = 0;
    bool over = false;
    bool finished = false;
    std::array<float, 2> auxiliaryTimers{};
    float cameraRotationClock = 0.0f;
    double accumulator = 0.0;
    float boostCooldown = 0.0f;
    int automaticCameraChoice = 0;
    float automaticCameraTimer = 0.0f;
    float automaticCameraSide = 1.0f;
    // timeGetTime of the last tick; unsigned differences survive its wrap.
    DWORD lastRealTime = 0;
    float carSpeed = 0.0f;
    std::vector<PRunSample> recordedRun;
    float cameraTuning = 1.0f;
    float trackDirection = 0.0f;
    bool reversed = false;
    bool trafficReset = true;
    CPLine* nearestPathLine = nullptr;
};
