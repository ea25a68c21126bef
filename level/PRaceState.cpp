/*
 * Resets checkpoint and sampling state; lastCheckpoint becomes -1, which matches no index.
 */
#include "level/PRaceState.h"

void CPRaceState::ResetCheckpoints()
{
    checkpointTimer = 0.0f;
    lastCheckpoint = -1;
    checkpointsPassed = 0;
}

void CPRaceState::ResetSampling()
{
    clock = 0.0f;
    lastSampleTime = 0.0f;
    sampleIndex = 0;
}
