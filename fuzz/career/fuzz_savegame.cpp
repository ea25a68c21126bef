// Save-slot files over arbitrary bytes. Each input is decoded as a save; a
// save that decodes must encode to the very same bytes. The input then goes
// through the slot folder as slot 3's file of a private game folder: it must
// read as a save exactly when it decodes (as a free slot when it is empty),
// a save is loaded into a game state and saved from it into the slot again,
// which must give back the input's bytes. With the other five slots saved at
// one time, a new save must go to the fuzzed slot when it is older, else to
// slot 0; without a save in the fuzzed slot, to the free slot 0.
//
// Besides, the input's bytes read as floats (any bit pattern, infinities
// and NaN included) fill a level record's best time and run: the save
// encoded from it must decode, since every written save must load.
//
// Findings are crashes, sanitizer reports, leaks and the broken promises
// above.

#include "career/PGameState.h"
#include "career/PSaveSlot.h"
#include "career/PSaveSlotFolder.h"
#include "fuzz/script/FuzzGameFolder.h"
#include "fuzz/script/FuzzerArguments.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace
{

constexpr int kFuzzedSlot = 3;

const FuzzGameFolder& GameFolder()
{
    static const FuzzGameFolder folder;
    return folder;
}

[[noreturn]] void Finding(const char* what)
{
    std::fprintf(stderr, "fuzz_savegame: %s\n", what);
    std::abort();
}

std::filesystem::path SlotFile(int slot)
{
    return std::filesystem::path("Data") / "Saves" / ("save" + std::to_string(slot) + ".sav");
}

void WriteSlotFile(const std::vector<char>& bytes)
{
    std::filesystem::create_directories(SlotFile(kFuzzedSlot).parent_path());
    std::ofstream out(SlotFile(kFuzzedSlot), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<char> ReadSlotFile()
{
    std::ifstream in(SlotFile(kFuzzedSlot), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void CheckRoundTrip(const std::vector<char>& bytes, const std::optional<CPSaveSlot>& decoded)
{
    if (decoded && decoded->Encode() != bytes)
        Finding("a decoded save encodes to other bytes");
}

// Loads the slot into a game state with a career of its own and saves it back.
void CheckLoadAndSave(const std::vector<char>& bytes, const std::optional<CPSaveSlot>& decoded)
{
    CPSaveSlot save;
    const CPSaveSlotFolder::SlotState slotState = CPSaveSlotFolder::Read(kFuzzedSlot, save);
    const CPSaveSlotFolder::SlotState expected =
        bytes.empty()
            ? CPSaveSlotFolder::SlotState::Free
            : (decoded ? CPSaveSlotFolder::SlotState::Saved : CPSaveSlotFolder::SlotState::Damaged);
    if (slotState != expected)
        Finding("the slot reads otherwise than its bytes decode");
    if (slotState != CPSaveSlotFolder::SlotState::Saved)
        return;
    CPGameState state;
    state.SetProfileName("fuzz");
    state.GetLevelRecord(1)->carName = "left over";
    save.ApplyTo(state);
    if (!CPSaveSlotFolder::Write(kFuzzedSlot, CPSaveSlot::FromGameState(state, save.saveTime)))
        Finding("a loaded career cannot be saved again");
    if (ReadSlotFile() != bytes)
        Finding("a loaded and saved career differs from its slot file");
}

// The other five slots hold one save each, all made at the same time.
SYSTEMTIME OtherSlotsTime()
{
    SYSTEMTIME time;
    time.wYear = 2026;
    time.wMonth = 6;
    time.wDay = 15;
    time.wHour = 12;
    return time;
}

void FillOtherSlots()
{
    CPSaveSlot save;
    save.profileName = "other";
    save.saveTime = OtherSlotsTime();
    for (int slot = 0; slot < CPSaveSlotFolder::kSlotCount; ++slot)
    {
        if (slot != kFuzzedSlot && !CPSaveSlotFolder::Write(slot, save))
            Finding("a slot cannot be written");
    }
}

// A new save goes to the fuzzed slot when it is older than the other five,
// else to slot 0, the lowest of the equally old others. Without a save in
// the fuzzed slot every slot is free and slot 0 comes first.
void CheckSlotChoice(const std::optional<CPSaveSlot>& decoded)
{
    if (!decoded)
    {
        if (CPSaveSlotFolder::SlotForNewSave() != 0 || CPSaveSlotFolder::FirstFreeSlot() != 0)
            Finding("a new save passes over the free slot 0");
        return;
    }
    FillOtherSlots();
    const bool fuzzedFirst = IsEarlierSaveTime(decoded->saveTime, OtherSlotsTime());
    if (CPSaveSlotFolder::SlotForNewSave() != (fuzzedFirst ? kFuzzedSlot : 0))
        Finding("a new save goes to another slot than the oldest one");
    if (CPSaveSlotFolder::FirstFreeSlot().has_value())
        Finding("a free slot is found among six saves");
}

// A career whose best lap holds whatever numbers the input gives.
void CheckAnyNumbersSaveAndLoad(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t kSampleValues = 8;
    std::vector<float> values(size / sizeof(float));
    if (!values.empty())
        std::memcpy(values.data(), data, values.size() * sizeof(float));
    CPSaveSlot save;
    PLevelRecord& level = save.levels[0];
    level.carName = "car";
    if (!values.empty())
        level.bestTime = values[0];
    for (std::size_t i = 1; i + kSampleValues <= values.size(); i += kSampleValues)
    {
        const float* v = &values[i];
        level.run.push_back(
            {D3DXVECTOR3(v[0], v[1], v[2]), D3DXQUATERNION(v[3], v[4], v[5], v[6]), v[7]});
    }
    const std::vector<char> bytes = save.Encode();
    if (!CPSaveSlot::Decode(bytes.data(), bytes.size()))
        Finding("an encoded save does not decode");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    AnchorArtifactPaths(*argc, *argv);
    GameFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const FuzzGameFolder& folder = GameFolder();
    const FolderScope inGameFolder(folder.Path());
    folder.Reset();
    const std::vector<char> bytes(reinterpret_cast<const char*>(data),
                                  reinterpret_cast<const char*>(data) + size);
    const std::optional<CPSaveSlot> decoded = CPSaveSlot::Decode(bytes.data(), bytes.size());
    CheckRoundTrip(bytes, decoded);
    WriteSlotFile(bytes);
    CheckLoadAndSave(bytes, decoded);
    CheckSlotChoice(decoded);
    CheckAnyNumbersSaveAndLoad(data, size);
    return 0;
}
