#pragma once
// Sound effects by logical name for the game code and the scripts
// (g_SoundManager), 3D placement of a sound, and the sound and music volume
// settings. The host binds each name to a sound; the map holds a reference on
// each bound sound and reads a sound that has ended as none. The library is
// held by weak reference: once the host has ended it, the manager has none.

#include "Sound/NSound.h"
#include "core/PHeldRef.h"
#include "core/PRefPtr.h"
#include "core/PWeakRef.h"
#include "platform/d3d9/D3DTypes.h"

#include <string>
#include <unordered_map>

class CPSoundLibrary;

class CPSoundManager
{
public:
    explicit CPSoundManager(CPSoundLibrary* library);
    CPSoundManager(const CPSoundManager&) = delete;
    CPSoundManager& operator=(const CPSoundManager&) = delete;

    // The sound bound to `name`, or empty; an unknown name is not added.
    CPRefPtrT<CNSound> GetSound(const std::string& name) const;
    // CPSoundLibrary::Load; the name map is not changed.
    CPRefPtrT<CNSound> LoadSound(const std::string& name, int is3D, bool force);
    // Binds a logical name to a sound (empty removes the binding).
    void BindSound(const std::string& name, CNSound* sound);
    const std::unordered_map<std::string, CPHeldRef<CNSound>>& Sounds() const { return m_sounds; }

    // CNSound::SetPlacement and CNSound::SetDistances; nothing for a null or
    // 2D sound.
    void SetSoundPosition(CNSound* sound, const D3DVECTOR& position, const D3DVECTOR& velocity);
    void SetSoundDistances(CNSound* sound, float minimum, float maximum);
    // Stores the "soundVolume" setting and applies it as the master volume.
    void SetSoundVolume(float level);
    // Stores the "musicVolume" setting and hands it to the music player
    // (g_Music) when there is one.
    void SetMusicVolume(float level);

    // The library while it lives, else null.
    CPSoundLibrary* GetLibrary() const;

private:
    CPWeakRef<CPSoundLibrary> m_library;
    std::unordered_map<std::string, CPHeldRef<CNSound>> m_sounds;
};
