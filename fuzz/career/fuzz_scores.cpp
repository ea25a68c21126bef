// Feeds arbitrary bytes to the score-table reader as the plain content of
// "Data/scores.dat" (scrambled here as the file stores it); what it reads
// must be saved and read back unchanged, and no list may grow past seven
// records.

#include "career/PGameState.h"
#include "core/Scramble.h"
#include "fuzz/career/CareerFuzzFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{

bool SameTables(const CPGameState& a, const CPGameState& b)
{
    for (int level = 1; level <= a.GetScoreTableCount(); ++level)
    {
        if (*a.GetScoreTable(level) != *b.GetScoreTable(level))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const CareerFuzzFolder folder;
    const FolderScope scope = folder.Enter();
    std::vector<char> bytes(data, data + size);
    ScrambleBuffer(bytes);
    folder.WriteFile("Data/scores.dat", reinterpret_cast<const std::uint8_t*>(bytes.data()),
                     bytes.size());

    CPGameState loaded;
    loaded.LoadScores();
    for (int level = 1; level <= loaded.GetScoreTableCount(); ++level)
    {
        if (loaded.GetScoreTable(level)->size() > CPGameState::kTopListLength)
            std::abort();
    }
    if (FAILED(loaded.SaveScores()))
        std::abort();
    CPGameState reloaded;
    reloaded.LoadScores();
    if (!SameTables(loaded, reloaded))
        std::abort();
    return 0;
}
