/*
 * Maps slot numbers to files and moves saves between memory and disk. Read loads and decodes a
 * file and sorts the outcome into three states, while Write and Clear share one path that differs
 * only in the bytes given. The searches for a slot build on Read and IsReadOnly and look at the
 * files anew on each call, since no state is kept here.
 */
#include "career/PSaveSlotFolder.h"

#include "core/LittleEndian.h"
#include "core/PDataFile.h"
#include "core/PDataFileWriter.h"
#include "core/PLog.h"
#include "platform/win32/AsciiCase.h"
#include "platform/win32/FileMove.h"
#include "platform/win32/PathResolver.h"

#include <filesystem>
#include <system_error>

namespace
{

// The folder may be missing in a fresh game folder; it is made on the first save.
void MakeFolder()
{
    std::error_code ignored;
    // The error_code overload reports a failure through the ignored object instead of throwing; a
    // folder that already exists is no error.
    std::filesystem::create_directories(ResolvePath(CPSaveSlotFolder::kFolder), ignored);
}

bool WriteBytes(int slot, const std::vector<char>& bytes)
{
    if (!CPSaveSlotFolder::IsSlot(slot))
        return false;
    MakeFolder();
    CPDataFileWriter writer(CPSaveSlotFolder::SlotPath(slot), false);
    writer.Write(bytes.data(), static_cast<int>(bytes.size()));
    const HRESULT result = writer.SaveReplacing();
    if (result == E_ACCESSDENIED)
        GetLog().Print(0, "Save slot %d is read-only and is not written\n", slot);
    else if (FAILED(result))
        GetLog().Print(0, "Save slot %d could not be written\n", slot);
    return SUCCEEDED(result);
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
        // The whole generated name is compared, so "SAVE3.SAV" gives 3 but "save03.sav" gives
        // nothing.
        if (EqualsIgnoringCase(name, FileName(slot)))
            return slot;
    }
    return std::nullopt;
}

std::string CPSaveSlotFolder::SlotPath(int slot)
{
    return kFolder + FileName(slot);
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
    // Assigned only after a full decode, so the caller's object is unchanged for a free or damaged
    // slot.
    save = std::move(*decoded);
    return SlotState::Saved;
}

std::optional<std::string> CPSaveSlotFolder::LegibleProfileName(int slot)
{
    CPDataFile file(SlotPath(slot), false);
    if (!IsSlot(slot) || FAILED(file.Load()) || file.GetLength() < 4)
        return std::nullopt;
    const std::int32_t length = DecodeInt32(file.GetData());
    // At least 4 bytes are present here, so the subtraction cannot go negative, and length + 4 is
    // never formed, which could overflow. A 10-byte file allows a name of at most 6 bytes.
    if (length <= 0 || length > file.GetLength() - 4)
        return std::nullopt;
    return std::string(file.GetData() + 4, static_cast<std::size_t>(length));
}

bool CPSaveSlotFolder::IsReadOnly(int slot)
{
    const DWORD attributes = GetFileAttributesA(ResolvePath(SlotPath(slot)).c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing file would
    // count as read-only.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

bool CPSaveSlotFolder::IsFree(int slot)
{
    CPSaveSlot ignored;
    // An empty file marked read-only reads as Free but cannot be replaced, hence the second test.
    return Read(slot, ignored) == SlotState::Free && !IsReadOnly(slot);
}

bool CPSaveSlotFolder::Write(int slot, const CPSaveSlot& save)
{
    return WriteBytes(slot, save.Encode());
}

bool CPSaveSlotFolder::Clear(int slot)
{
    // Zero bytes leave an empty file behind, which Read reports as Free.
    return WriteBytes(slot, {});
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

std::optional<int> CPSaveSlotFolder::SlotForNewSave()
{
    if (const std::optional<int> free = FirstFreeSlot())
        return free;
    std::optional<int> oldest;
    SYSTEMTIME oldestTime;
    for (int slot = 0; slot < kSlotCount; ++slot)
    {
        CPSaveSlot save;
        if (Read(slot, save) != SlotState::Saved || IsReadOnly(slot))
            continue;
        // The short circuit keeps oldestTime from being read before the first candidate has set
        // it.
        if (!oldest || IsEarlierSaveTime(save.saveTime, oldestTime))
        {
            oldest = slot;
            oldestTime = save.saveTime;
        }
    }
    return oldest;
}
