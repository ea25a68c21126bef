/*
 * Silences sounds in two independent passes, the library's entries and then g_SoundList, so a null
 * manager or library skips just the first. A sound found in both is stopped twice, and the library
 * pass has rewound it even under KeepPosition.
 */
#include "Sound/StopAllSounds.h"

#include "Sound/NSound.h"
#include "Sound/PSoundLibrary.h"
#include "Sound/PSoundManager.h"
#include "core/PRefPtr.h"

void StopAllSounds(const CPSoundManager* manager, LiveSoundsAfterStop live)
{
    if (const CPSoundLibrary* library = manager != nullptr ? manager->GetLibrary() : nullptr)
    {
        for (const CPSoundLibrary::Entry& entry : library->Entries())
        {
            if (const CPRefPtrT<CNSound> sound = entry.sound.Ref())
            {
                sound->Stop();
                sound->Rewind();
            }
        }
    }
    for (CNSound* sound : g_SoundList())
    {
        sound->Stop();
        if (live == LiveSoundsAfterStop::Rewind)
            sound->Rewind();
    }
}
