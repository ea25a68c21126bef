// Feeds arbitrary bytes to the player-profile loader as "Data/player.dat".

#include "career/PGameState.h"
#include "fuzz/career/CareerFuzzFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Stores the input as the profile file in one scratch folder, loads it into a fresh state, and
// aborts if the current and committed car setups differ or the super weapon count is negative.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const CareerFuzzFolder folder;
    const FolderScope scope = folder.Enter();
    folder.WriteFile("Data/player.dat", data, size);

    CPGameState state;
    state.LoadPlayerProfile();
    if (state.GetCarSetup() != state.GetCommittedCarSetup() ||
        state.GetCarSetup().superWeaponCount < 0)
        std::abort();
    return 0;
}
