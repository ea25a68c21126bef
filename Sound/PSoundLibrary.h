#pragma once
// Loads sound effects from "Data\Sounds" on the host's DirectSound device
// (g_SoundLibrary), and keeps the host's named entries that Find looks in.
// The library holds a reference on the device. Every sound it loads is its
// own to end: each Load first ends the sounds it loaded that no one holds
// and that are not playing (every car loads engine sounds of its own, so
// they would otherwise pile up with every car built); when the library ends,
// each one still alive ends, or goes to the delete queue when someone still
// holds it. The library is an object of
// its own, so the sound manager can hold it by weak reference and find it
// gone once the host has ended it.

#include "Sound/NSound.h"
#include "core/PHeldRef.h"
#include "core/PObject.h"
#include "core/PRefPtr.h"
#include "core/PWeakRef.h"
#include "platform/audio/DSound.h"

#include <string>
#include <vector>

class CPSoundLibrary : public CPObject
{
public:
    struct Entry
    {
        std::string name;
        CPHeldRef<CNSound> sound;
    };

    explicit CPSoundLibrary(IDirectSound8* device);
    ~CPSoundLibrary() override;
    CPSoundLibrary(const CPSoundLibrary&) = delete;
    CPSoundLibrary& operator=(const CPSoundLibrary&) = delete;

    unsigned int GetInstanceSize() const override { return sizeof(CPSoundLibrary); }
    std::string GetTypeName() const override { return "CPSoundLibrary"; }

    // The sound of the first entry with exactly this name, or empty.
    CPRefPtrT<CNSound> Find(const std::string& name) const;
    // The entry's sound unless `force`; otherwise a new sound from
    // "Data\Sounds\<name>" (3D ones heard from 1 to 1000), empty when its
    // buffer could not be made. Loading does not add an entry. Ends the
    // loaded sounds that no one holds and that are not playing first.
    CPRefPtrT<CNSound> Load(const std::string& name, int is3D, bool force);

    // The host's entries.
    void AddEntry(const std::string& name, CNSound* sound);
    const std::vector<Entry>& Entries() const { return m_entries; }
    IDirectSound8* GetDevice() const { return m_device; }

private:
    void EndUnheldSounds();

    IDirectSound8* m_device;
    std::vector<Entry> m_entries;
    std::vector<CPWeakRef<CNSound>> m_loaded;
};
