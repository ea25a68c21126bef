/*
 * Maps logical names to sounds and forwards loading, placement and volume calls to the objects
 * that carry them out. Bindings and loading are independent: a sound from LoadSound gets a name
 * only through BindSound.
 */
#include "Sound/PSoundManager.h"

#include "Sound/PMusic.h"
#include "Sound/PSoundLibrary.h"
#include "core/ConfigSettings.h"
#include "core/Globals.h"

CPSoundManager::CPSoundManager(CPSoundLibrary* library) : m_library(library) {}

CPRefPtrT<CNSound> CPSoundManager::GetSound(const std::string& name) const
{
    // Uses find because indexing the map would insert an empty binding for an unknown name.
    const auto found = m_sounds.find(name);
    return found == m_sounds.end() ? CPRefPtrT<CNSound>() : found->second.Ref();
}

CPSoundLibrary* CPSoundManager::GetLibrary() const
{
    return m_library.Get();
}

CPRefPtrT<CNSound> CPSoundManager::LoadSound(const std::string& name, int is3D, bool force)
{
    CPSoundLibrary* library = GetLibrary();
    // The weak reference reads as null once the library has ended, and loading then gives an empty
    // result.
    if (library == nullptr)
        return {};
    return library->Load(name, is3D, force);
}

void CPSoundManager::BindSound(const std::string& name, CNSound* sound)
{
    if (sound == nullptr)
        m_sounds.erase(name);
    else
        m_sounds[name] = sound;
}

void CPSoundManager::SetSoundPosition(CNSound* sound, const D3DVECTOR& position,
                                      const D3DVECTOR& velocity)
{
    if (sound != nullptr)
        sound->SetPlacement(position, velocity);
}

void CPSoundManager::SetSoundDistances(CNSound* sound, float minimum, float maximum)
{
    if (sound != nullptr)
        sound->SetDistances(minimum, maximum);
}

void CPSoundManager::SetSoundVolume(float level)
{
    g_SoundVolume = level;
    SetMasterSoundVolume(level);
}

void CPSoundManager::SetMusicVolume(float level)
{
    // Stored even without a player: CPMusic takes its starting level from this setting when it is
    // constructed.
    g_MusicVolume = level;
    if (g_Music != nullptr)
        g_Music->SetVolume(level);
}
