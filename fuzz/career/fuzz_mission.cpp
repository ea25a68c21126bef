// Feeds arbitrary mission files to the mission loader of the career state,
// with a current level that has a few source points. The first byte gives the
// length of the mission name that follows it; the rest is the file, written
// as "Data/Levels/m".

#include "career/LevelSourcePoints.h"
#include "career/PGameState.h"
#include "core/Globals.h"
#include "fuzz/career/CareerFuzzFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{

alignas(16) unsigned char g_LevelStorage[16];

SourcePointMap FuzzSourcePoints(const CPLevel&)
{
    return {{"src1", D3DXVECTOR3(1.0f, 2.0f, 3.0f)}, {"src2", D3DXVECTOR3(4.0f, 5.0f, 6.0f)}};
}

void CheckBands(const std::vector<PBand>& bands)
{
    for (const PBand& band : bands)
    {
        if (band.end < band.start)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const CareerFuzzFolder folder;
    const FolderScope scope = folder.Enter();
    g_CurrentLevel = reinterpret_cast<CPLevel*>(g_LevelStorage);
    SetLevelSourcePointReader(FuzzSourcePoints);
    if (size == 0)
        return 0;
    const std::size_t nameLength = std::min<std::size_t>(data[0], size - 1);
    const std::string name(reinterpret_cast<const char*>(data + 1), nameLength);
    folder.WriteFile("Data/Levels/m", data + 1 + nameLength, size - 1 - nameLength);

    CPGameState state;
    state.LoadMissionInfo(name);
    for (const PCheckpoint& checkpoint : state.GetCheckpoints())
    {
        CheckBands(checkpoint.enemyBands);
        CheckBands(checkpoint.bonusBands);
    }
    for (const auto& [group, sources] : state.GetEnemySources())
    {
        for (const PEnemySource& source : sources)
            CheckBands(source.enemyBands);
    }
    return 0;
}
