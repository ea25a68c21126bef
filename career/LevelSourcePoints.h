#pragma once
// The named source points of the current level ("src" objects), which the
// mission loader turns into enemy sources. The level code installs a reader
// that takes them from a level; the career state asks through
// CurrentLevelSourcePoints, so it needs nothing of the level's class.

#include "platform/d3dx/D3DXVector.h"

#include <optional>
#include <string>
#include <unordered_map>

class CPLevel;

using SourcePointMap = std::unordered_map<std::string, D3DXVECTOR3>;
using LevelSourcePointReader = SourcePointMap (*)(const CPLevel& level);

// Installs the reader (null removes it).
void SetLevelSourcePointReader(LevelSourcePointReader reader);

// A copy of the source points of g_CurrentLevel; nothing when there is no
// current level or no reader.
std::optional<SourcePointMap> CurrentLevelSourcePoints();
