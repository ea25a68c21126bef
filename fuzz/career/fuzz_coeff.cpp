// Feeds arbitrary bytes to the difficulty loader as "Data/coeff.dat"; the
// coefficients must stay finite.

#include "career/PGameState.h"
#include "core/ConfigSettings.h"
#include "fuzz/career/CareerFuzzFolder.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const CareerFuzzFolder folder;
    const FolderScope scope = folder.Enter();
    folder.WriteFile("Data/coeff.dat", data, size);

    g_CamSpeed = 0;
    CPGameState state;
    state.LoadDifficulty();
    for (int number = 1; number <= CPGameState::kCoefficientCount; ++number)
    {
        if (!std::isfinite(state.GetDifficultyCoefficient(number)))
            std::abort();
    }
    return 0;
}
