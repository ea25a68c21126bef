/*
 * Plays and stops music and two videos for scripts. A play call reads and checks the file name,
 * opens the track or video on its player, and then has the player run as a task in the task list.
 * The players are globals that may be null, in which case nothing is played. Both video players
 * share the same start and stop helpers, while music has its own rules for when the task has to be
 * started again.
 */
#include "script/MediaScriptFunctions.h"

#include "Render/PAVIPlayer.h"
#include "Render/PAVIPlayer1.h"
#include "Sound/PMusic.h"
#include "core/GameFileName.h"
#include "core/Globals.h"
#include "core/PLog.h"
#include "core/PRefPtr.h"
#include "core/PTaskList.h"
#include "script/ScriptBinding.h"

#include <string>

namespace script
{

namespace
{

// Longest part of a refused name that a report shows.
constexpr int kReportedNameLength = 80;

// The file name of argument 1, or false (reported) when there is none fit
// for the folder.
bool ReadMediaName(lua_State* L, const char* function, std::string& name, bool checked)
{
    if (checked)
        name = std::string(ReadCheckedString(L, 1));
    else if (!ReadString(L, 1, name))
    {
        GetLog().Print(0, "%s: no file name\n", function);
        return false;
    }
    if (IsGameFileName(name))
        return true;
    // The precision in the format cuts a long name to 80 characters, so a script cannot flood the
    // log with one.
    GetLog().Print(0, "%s: \"%.*s\" is not a file of the game folder\n", function,
                   kReportedNameLength, name.c_str());
    return false;
}

// Puts a task into the task list again when it has left it (or was never in it).
void Relist(CPTask& task)
{
    if (g_TaskList != nullptr)
        g_TaskList->AddTask(CPRefPtrT<CPTask>(&task));
}

int PlayMusicTrack(lua_State* L, const char* function, bool loop)
{
    std::string name;
    if (g_Music == nullptr || !ReadMediaName(L, function, name, false))
        return 0;
    // The track is set first and the task looked at afterwards. An inactive player rejoins the
    // list, or begins directly when there is no list. An active one begins again only for a track
    // played once; for a loop, Play alone is enough.
    g_Music->Play(name, loop);
    if (!g_Music->IsActive() && g_TaskList != nullptr)
        Relist(*g_Music);
    else if (!loop || !g_Music->IsActive())
        g_Music->Begin();
    return 0;
}

// Starts an opened player as a task; a player that is active now gives way.
void StartPlayer(CPAVIPlayer& player)
{
    // The running task is finished first, so the key is set and the task listed from a stopped
    // state.
    if (player.IsActive())
        player.Finish();
    player.SetKey(CPAVIPlayer::kTaskKey);
    Relist(player);
}

int OpenFirstPlayer(lua_State* L, const char* function, bool silent)
{
    std::string name;
    if (g_AVIPlayer == nullptr || !ReadMediaName(L, function, name, false))
        return 0;
    // With a file name alone the flag is false. Only a real boolean true sets it; a number such as
    // 1 does not count.
    const bool keepPlaying = lua_gettop(L) == 0 || (lua_isboolean(L, 2) && lua_toboolean(L, 2));
    if (FAILED(g_AVIPlayer->Open(name, silent)))
    {
        // A failed open also ends the video that was running on this player.
        if (g_AVIPlayer->IsActive())
            g_AVIPlayer->Finish();
        return 0;
    }
    g_AVIPlayer->SetPlaying(keepPlaying);
    StartPlayer(*g_AVIPlayer);
    return 0;
}

void StopPlayer(CPAVIPlayer* player)
{
    if (player != nullptr && player->IsActive())
        player->Finish();
}

} // namespace

int PlayMusic(lua_State* L)
{
    return PlayMusicTrack(L, "PlayMusic", true);
}

int PlayMusicNoLoop(lua_State* L)
{
    return PlayMusicTrack(L, "PlayMusicNoLoop", false);
}

int StopPlayingMusic(lua_State*)
{
    // Unlike the video stops, this calls Finish without asking whether the task is active.
    if (g_Music != nullptr)
        g_Music->Finish();
    return 0;
}

int GetMusicName(lua_State* L)
{
    PushString(L, g_Music != nullptr ? g_Music->GetName() : std::string());
    return 1;
}

int PlayVideo(lua_State* L)
{
    return OpenFirstPlayer(L, "PlayVideo", false);
}

int PlayVideoNoSound(lua_State* L)
{
    return OpenFirstPlayer(L, "PlayVideoNoSound", true);
}

int PlayVideo1(lua_State* L)
{
    std::string name;
    // The name is read before the player is tested, so a bad name is reported even without a
    // player. The other play functions test the player first.
    if (!ReadMediaName(L, "PlayVideo1", name, true) || g_AVIPlayer1 == nullptr)
        return 0;
    if (FAILED(g_AVIPlayer1->Open(name)))
    {
        StopPlayer(g_AVIPlayer1);
        return 0;
    }
    g_AVIPlayer1->SetPlaying(true);
    StartPlayer(*g_AVIPlayer1);
    return 0;
}

int StopVideo(lua_State*)
{
    StopPlayer(g_AVIPlayer);
    return 0;
}

int StopVideo1(lua_State*)
{
    StopPlayer(g_AVIPlayer1);
    return 0;
}

} // namespace script
