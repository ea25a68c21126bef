#pragma once
// Silencing every sound at once, as the end of a level and the scripts do.

class CPSoundManager;

// What happens to the live sounds (g_SoundList) once they are stopped.
enum class LiveSoundsAfterStop
{
    KeepPosition,
    Rewind,
};

// Stops and rewinds every sound of the manager's library (none without a
// manager or a library), then stops every live sound and, when asked,
// rewinds it.
void StopAllSounds(const CPSoundManager* manager, LiveSoundsAfterStop live);
