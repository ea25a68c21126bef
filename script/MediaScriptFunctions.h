#pragma once
// Script functions of the music player (g_Music) and the two video players
// (g_AVIPlayer, g_AVIPlayer1). File names are names inside the music or
// video folder: a name that is missing, absolute, holds a ".." component or
// is too long for a path is reported and plays nothing.

#include <lua.hpp>

namespace script
{

// PlayMusic(name): plays the track in a loop; the player rejoins the task
// list when it has left it, so a track after StopPlayingMusic plays again.
int PlayMusic(lua_State* L);
// PlayMusicNoLoop(name): plays the track once (the player's Begin, through
// the task list when it has left it).
int PlayMusicNoLoop(lua_State* L);
// StopPlayingMusic(): the player's Finish.
int StopPlayingMusic(lua_State* L);
// GetMusicName(): the name of the last requested track ("" without a player).
int GetMusicName(lua_State* L);

// PlayVideo(file [, keepPlaying]) and PlayVideoNoSound(file [, keepPlaying]):
// open the first player with or without sound; on success its playing flag
// is set when the second argument is true, it gets ordering key 400 and
// joins the task list (a video already playing gives way to the new one).
int PlayVideo(lua_State* L);
int PlayVideoNoSound(lua_State* L);
// PlayVideo1(file): the second player, with its playing flag always set.
int PlayVideo1(lua_State* L);
// StopVideo(), StopVideo1(): the player's Finish while its task is active.
int StopVideo(lua_State* L);
int StopVideo1(lua_State* L);

} // namespace script
