#pragma once
// The lines of a mission file. Fields are separated by single spaces; a
// field missing at the end of a line reads as empty (0, or no bands).
//
// Checkpoint line: value x y z enemy-bands bonus-chance bonus-bands
// Source line:     point-name group flag value enemy-bands
//
// A band list is "name,weight;name,weight;..."; each band starts where the
// previous one ended and is as wide as its weight. A weight below 0 (or an
// item without ",") counts as 0; the sums stop at the 32-bit limit; empty
// items are skipped. A missing source flag reads as "0".

#include "career/LevelSourcePoints.h"
#include "career/PMissionRecords.h"

#include <string>
#include <vector>

// The line that ends the checkpoints and starts the sources.
inline constexpr const char* kMissionSourcesLine = "sources";

std::vector<PBand> ParseBandList(const std::string& field);
PCheckpoint ParseCheckpointLine(const std::string& line);

struct PSourceLine
{
    std::string group;
    PEnemySource source;
};
// The source's position is that of the named point, (0, 0, 0) when the
// level has no point of that name.
PSourceLine ParseSourceLine(const std::string& line, const SourcePointMap& points);
