#pragma once
// The six save slots: the files "save0.sav" to "save5.sav" in "DATA\Saves\".
// A slot without a file, or with an empty one, is free; a file that holds no
// whole save is a damaged slot, which is reported and kept: it is never
// taken for a new save. A read-only slot file is never replaced.
//
// A slot is written through CPDataFileWriter::SaveReplacing: a save that
// fails, is cut short or meets a power loss leaves the slot as it was.

#include "career/PSaveSlot.h"

#include <optional>
#include <string>
#include <string_view>

class CPSaveSlotFolder
{
public:
    static constexpr int kSlotCount = 6;
    static constexpr const char* kFolder = "DATA\\Saves\\";

    enum class SlotState
    {
        Free,    // no file, or an empty one
        Saved,   // a whole save
        Damaged, // a file that holds no whole save
    };

    static bool IsSlot(int slot) { return slot >= 0 && slot < kSlotCount; }
    // "save%i.sav"; the slot must lie in 0..kSlotCount - 1.
    static std::string FileName(int slot);
    // The slot whose file name this is (letter case aside), or nothing:
    // names with folders, other numbers or other spellings name no slot.
    static std::optional<int> SlotOfFileName(std::string_view name);
    static std::string SlotPath(int slot);

    // What slot `slot` holds; `save` receives it when it is Saved.
    static SlotState Read(int slot, CPSaveSlot& save);
    // The profile name a damaged slot's file still shows, or nothing.
    static std::optional<std::string> LegibleProfileName(int slot);
    // True for a free slot whose file, if any, may be replaced.
    static bool IsFree(int slot);
    // True when the slot's file exists and is marked read-only.
    static bool IsReadOnly(int slot);

    // Writes the save into the slot; false (and logged) when the file could
    // not be written or is read-only, in which case the slot keeps what it held.
    static bool Write(int slot, const CPSaveSlot& save);
    // Empties the slot's file; false as for Write.
    static bool Clear(int slot);

    // The first free slot, or nothing when every slot is taken.
    static std::optional<int> FirstFreeSlot();
    // The first free slot, else the slot saved longest ago (ties go to the
    // lower slot) among the whole, writable saves; nothing when every slot is
    // damaged or read-only.
    static std::optional<int> SlotForNewSave();
};
