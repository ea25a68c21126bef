/*
 * Creates sounds from files and tracks them by weak reference, separately from the named entries
 * that Find searches. Load tries the entries first, then checks the name, clears out idle sounds
 * and only then creates the new one. Holder counts decide whether a tracked sound may be deleted
 * directly.
 */
#include "Sound/PSoundLibrary.h"

#include "core/GameFolderPath.h"
#include "core/HeldObjects.h"
#include "core/PLog.h"

#include <utility>

namespace
{

constexpr const char* kSoundFolder = "Data\\Sounds";
constexpr float kMinDistance3D = 1.0f;
constexpr float kMaxDistance3D = 1000.0f;

} // namespace

CPSoundLibrary::CPSoundLibrary(IDirectSound8* device) : m_device(device)
{
    if (m_device != nullptr)
        m_device->AddRef();
}

CPSoundLibrary::~CPSoundLibrary()
{
    // Dropping the entries first releases their holds, so a sound held by nothing else is deleted
    // in the loop below.
    m_entries.clear();
    for (const CPWeakRef<CNSound>& loaded : m_loaded)
    {
        CNSound* sound = loaded.Get();
        if (sound != nullptr && sound->GetHolderCount() > 0)
            g_DeleteQueue().push_back(sound);
        else
            delete sound;
    }
    if (m_device != nullptr)
        m_device->Release();
}

CPRefPtrT<CNSound> CPSoundLibrary::Find(const std::string& name) const
{
    for (const Entry& entry : m_entries)
    {
        if (entry.name == name)
            return entry.sound.Ref();
    }
    return {};
}

CPRefPtrT<CNSound> CPSoundLibrary::Load(const std::string& name, int is3D, bool force)
{
    CPRefPtrT<CNSound> found = Find(name);
    if (found && !force)
        return found;
    if (!IsGameFolderPath(name))
    {
        GetLog().Print(0, "Sound \"%s\" leaves the sound folder; not loaded\n", name.c_str());
        return {};
    }
    // Runs before the new sound is tracked; that one has no holder yet and is not playing, so a
    // later sweep would delete it.
    EndUnheldSounds();
    auto* sound = new CNSound(m_device, std::string(kSoundFolder) + "\\" + name, is3D);
    if (!sound->IsListed())
    {
        delete sound;
        return {};
    }
    m_loaded.emplace_back(sound);
    if (is3D == 1)
        sound->SetDistances(kMinDistance3D, kMaxDistance3D);
    return sound;
}

void CPSoundLibrary::EndUnheldSounds()
{
    std::vector<CPWeakRef<CNSound>> kept;
    for (const CPWeakRef<CNSound>& loaded : m_loaded)
    {
        CNSound* sound = loaded.Get();
        // The sound has already ended elsewhere, so its weak reference is just left out of the
        // kept list.
        if (sound == nullptr)
            continue;
        if (sound->GetHolderCount() > 0 || sound->IsPlaying())
            kept.push_back(loaded);
        else
            delete sound;
    }
    m_loaded = std::move(kept);
}

void CPSoundLibrary::AddEntry(const std::string& name, CNSound* sound)
{
    m_entries.push_back({name, sound});
}
