#pragma once
// The race state that only the scripts set and read: which numbered object
// is shown next, the checkpoint object they show and move with its marker,
// and their request for a player shot.

#include "core/PGameObject.h"
#include "core/PWeakRef.h"
#include "level/PCheckpointMarker.h"

#include <cstddef>

struct CPScriptRaceState
{
    std::size_t numberedCursor = 0;
    // Weak: the numbered objects end with the level's next load.
    CPWeakRef<CPGameObject> shownCheckpoint;
    CPCheckpointMarker checkpointMarker;
    bool playerShotRequested = false;
};
