#pragma once
// The six save slots: the files "save0.sav" to "save5.sav" in "DATA\Saves\".
// An empty file (or none) marks a free slot.
//
// A slot is written whole into a temporary file beside it, which then takes
// the slot file's place in one rename: a save that fails or is cut short
// leaves the slot as it was. A slot whose file holds no whole save counts as
// free, since nothing can be loaded from it.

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

    // "save%i.sav"; the slot must lie in 0..kSlotCount - 1.
    static std::string FileName(int slot);
    // The slot whose file name this is (letter case aside), or nothing:
    // names with folders, other numbers or other spellings name no slot.
    static std::optional<int> SlotOfFileName(std::string_view name);
    static std::string SlotPath(int slot);
    static std::string TemporaryPath(int slot);

    // What slot `slot` holds; `save` receives it when it is Saved.
    static SlotState Read(int slot, CPSaveSlot& save);
    static bool IsFree(int slot);

    // Writes the save into the slot; false when the file could not be
    // written, in which case the slot keeps what it held.
    static bool Write(int slot, const CPSaveSlot& save);
    // Empties the slot's file; false when it could not be written.
    static bool Clear(int slot);

    // The first of the two steps of a write: the bytes in the temporary file
    // beside the slot. False when they could not all be written.
    static bool WriteTemporary(int slot, const std::vector<char>& bytes);
    // The second step: the temporary file replaces the slot's file.
    static bool ReplaceWithTemporary(int slot);

    // The first free slot, or nothing when every slot holds a save.
    static std::optional<int> FirstFreeSlot();
    // The first free slot, else the slot saved longest ago (ties go to the
    // lower slot).
    static int SlotForNewSave();
};
