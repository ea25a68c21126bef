/*
 * Keeps one installed function pointer and calls it with the current level, which is looked up
 * afresh on each request for source points.
 */
#include "career/LevelSourcePoints.h"

#include "core/Globals.h"

namespace
{

LevelSourcePointReader g_sourcePointReader = nullptr;

} // namespace

void SetLevelSourcePointReader(LevelSourcePointReader reader)
{
    g_sourcePointReader = reader;
}

std::optional<SourcePointMap> CurrentLevelSourcePoints()
{
    const CPLevel* level = GetCurrentLevel();
    if (level == nullptr || g_sourcePointReader == nullptr)
        return std::nullopt;
    return g_sourcePointReader(*level);
}
