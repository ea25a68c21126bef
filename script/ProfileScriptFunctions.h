#pragma once
// The player's profile and career in the game state: names, mission and race
// counters, points, score, mana, abilities, difficulty, and the top-seven
// score tables. Without a game state the setters do nothing and the getters
// return "", 0 or false; a name argument that is no string changes nothing.

#include <lua.hpp>

namespace script
{

int SetPlayerName(lua_State* L);
// GetPlayerName([car]): the player name; with an argument, that car's car name
// ("" for no car).
int GetPlayerName(lua_State* L);
// SetProfileName(name): a name other than the current one starts a new career first.
int SetProfileName(lua_State* L);
int GetProfileName(lua_State* L);
// Also registered as SetCurrentRace and GetCurrentRace.
int SetCurrentMission(lua_State* L);
int GetCurrentMission(lua_State* L);
int SetNumRacesPassed(lua_State* L);
int GetNumRacesPassed(lua_State* L);
int SetPoints(lua_State* L);
int GetPoints(lua_State* L);
// SetKills(n): the score.
int SetKills(lua_State* L);
int GetScore(lua_State* L);
// SetPlayerType(flag): 10 (dark side) when the flag is true, else 9.
int SetPlayerType(lua_State* L);
int SetPlayerMana(lua_State* L);
int GetPlayerMana(lua_State* L);
int SetMaxAbilityCount(lua_State* L);
// ClearGameData(): resets the race data.
int ClearGameData(lua_State* L);
// SetDifficult(flag): the easy flag, then the difficulty coefficients.
int SetDifficult(lua_State* L);
// GetDifficult(): 1 when the easy flag is set, else 0.
int GetDifficult(lua_State* L);
// SetDifficulty(n) / GetDifficulty(): the "cam_speed" setting (as a boolean).
int SetDifficulty(lua_State* L);
int GetDifficulty(lua_State* L);

// GetRecords(level): a table of {name, "mm:ss:hh"} per record of the level's
// top-seven list; empty for a level outside the tables.
int GetRecords(lua_State* L);
// CheckPlayerRecords(level): true when the profile's best lap of the race
// entered the level's list.
int CheckPlayerRecords(lua_State* L);
// SaveScore(): writes the score tables; true when they were written.
int SaveScore(lua_State* L);

// Score-line stubs.
// AddScore(n): hands back its last argument, nothing without one.
int AddScore(lua_State* L);
// IsInTable(n): false.
int IsInTable(lua_State* L);
// SetScoreLine(name, a, b): nothing.
int SetScoreLine(lua_State* L);
// GetScoreLine(n): "" and 0.
int GetScoreLine(lua_State* L);

} // namespace script
