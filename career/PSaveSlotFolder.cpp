#include "career/PSaveSlotFolder.h"

#include "core/PDataFile.h"
#include "core/PDataFileWriter.h"
#include "core/PLog.h"
#include "platform/win32/AsciiCase.h"
#include "platform/win32/PathResolver.h"

#include <filesystem>
#include <system_error>

namespace
{

constexpr const char* kTemporarySuffix = ".tmp";

bool IsSlot(int slot)
{
    return slot >= 0 && slot < CPSaveSlotFolder::kSlotCount;
}

// The folder may be missing in a fresh game folder; it is made on the first save.
void MakeFolder()
{
    std::error_code ignored;
    std::filesystem::create_directories(ResolvePath(CPSaveSlotFolder::kFolder), ignored);
}

void RemoveTemporary(int slot)
{
    std::error_code ignored;
    std::filesystem::remove(ResolvePath(CPSaveSlotFolder::TemporaryPath(slot)), ignored);
}

bool WriteBytes(int slot, const std::vector<char>& bytes)
{
    if (!CPSaveSlotFolder::WriteTemporary(slot, bytes) ||
        !CPSaveSlotFolder::ReplaceWithTemporary(slot))
    {
        GetLog().Print(0, "Save slot %d could not be written\n", slot);
        RemoveTemporary(slot);
        return false;
    }
    return true;
}

} // namespace

std::string CPSaveSlotFolder::FileName(int slot)
{
    return "save" + std::to_string(slot) + ".sav";
}

std::optional<int> CPSaveSlotFolder::SlotOfFileName(std::string_view name)
{
    for (int slot = 0; slot < kSlotCount; ++slot)
    {
        if (EqualsIgnoringCase(name, FileName(slot)))
            return slot;
    }
    return std::nullopt;
}

std::string CPSaveSlotFolder::SlotPath(int slot)
{
    return kFolder + FileName(slot);
}

std::string CPSaveSlotFolder::TemporaryPath(int slot)
{
    return SlotPath(slot) + kTemporarySuffix;
}

CPSaveSlotFolder::SlotState CPSaveSlotFolder::Read(int slot, CPSaveSlot& save)
{
    if (!IsSlot(slot))
        return SlotState::Free;
    CPDataFile file(SlotPath(slot), false);
    if (FAILED(file.Load()) || file.GetLength() == 0)
        return SlotState::Free;
    std::optional<CPSaveSlot> decoded =
        CPSaveSlot::Decode(file.GetData(), static_cast<std::size_t>(file.GetLength()));
    if (!decoded)
        return SlotState::Damaged;
    save = std::move(*decoded);
    return SlotState::Saved;
}

bool CPSaveSlotFolder::IsFree(int slot)
{
    CPSaveSlot ignored;
    return Read(slot, ignored) != SlotState::Saved;
}

bool CPSaveSlotFolder::Write(int slot, const CPSaveSlot& save)
{
    return IsSlot(slot) && WriteBytes(slot, save.Encode());
}

bool CPSaveSlotFolder::Clear(int slot)
{
    return IsSlot(slot) && WriteBytes(slot, {});
}

bool CPSaveSlotFolder::WriteTemporary(int slot, const std::vector<char>& bytes)
{
    if (!IsSlot(slot))
        return false;
    MakeFolder();
    CPDataFileWriter writer(TemporaryPath(slot), false);
    return SUCCEEDED(writer.Write(bytes.data(), static_cast<int>(bytes.size()))) &&
           SUCCEEDED(writer.Save());
}

bool CPSaveSlotFolder::ReplaceWithTemporary(int slot)
{
    if (!IsSlot(slot))
        return false;
    std::error_code error;
    std::filesystem::rename(ResolvePath(TemporaryPath(slot)), ResolvePath(SlotPath(slot)), error);
    return !error;
}

std::optional<int> CPSaveSlotFolder::FirstFreeSlot()
{
    for (int slot = 0; slot < kSlotCount; ++slot)
    {
        if (IsFree(slot))
            return slot;
    }
    return std::nullopt;
}

int CPSaveSlotFolder::SlotForNewSave()
{
    int oldest = 0;
    SYSTEMTIME oldestTime;
    for (int slot = 0; slot < kSlotCount; ++slot)
    {
        CPSaveSlot save;
        if (Read(slot, save) != SlotState::Saved)
            return slot;
        if (slot == 0 || IsEarlierSaveTime(save.saveTime, oldestTime))
        {
            oldest = slot;
            oldestTime = save.saveTime;
        }
    }
    return oldest;
}
