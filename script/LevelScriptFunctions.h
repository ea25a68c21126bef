#pragma once
// Script functions that create, start, stop and delete the current level and
// read and set the race rules, the race state, the mission's checkpoints and
// the race times.
//
// They act on g_CurrentLevel and g_GameState. A function that needs the
// level does nothing and returns nothing without one; a function that needs
// only the game state returns its zero defaults without one. Times come back
// as minutes, seconds and hundredths (see LapTimeParts.h).

#include <lua.hpp>

namespace script
{

// Level lifecycle.
// InitLevel(name, single race, time attack): deletes the current level, makes
// a new one current and loads it; the time-attack flag is false with fewer
// than three arguments.
int InitLevel(lua_State* L);
// StartLevel(): starts the race on the current level.
int StartLevel(lua_State* L);
// StopLevel(): resets the particles and stops the current level.
int StopLevel(lua_State* L);
// DeleteLevel(): deletes the current level.
int DeleteLevel(lua_State* L);
// SetLevelTransportCount(n): traffic cars of the next level.
int SetLevelTransportCount(lua_State* L);
// LoadMissionInfo(name): the mission's checkpoints and its enemy sources at
// the current level's source points.
int LoadMissionInfo(lua_State* L);

// Race rules and state.
// SetLevelTime(x): the level's time limit = x times difficulty coefficient 4;
// x outside 0 .. one day (or not a number) is refused with a report.
int SetLevelTime(lua_State* L);
int SetPlaceToFinish(lua_State* L);
// SetNumRounds(n): the number of laps; n outside 1 .. 99 is refused with a
// report.
int SetNumRounds(lua_State* L);
int GetRoundsNumber(lua_State* L);
int GetCurrentRound(lua_State* L);
// SetRoundTime(t): the lap time limit and its copy.
int SetRoundTime(lua_State* L);
int GetRoundTime(lua_State* L);
// ClearLevelTimers(): the total level time becomes 0 while a level exists.
int ClearLevelTimers(lua_State* L);
// SetUpdateTime(flag), IsRaceStarted(): the level's race-running flag.
int SetUpdateTime(lua_State* L);
int IsRaceStarted(lua_State* L);
int SetLevelStarted(lua_State* L);
int IsLevelStarted(lua_State* L);
int IsSingleMode(lua_State* L);
int IsTimeMode(lua_State* L);
int SetReversed(lua_State* L);
// GetLevelSize(): width, depth.
int GetLevelSize(lua_State* L);

// Checkpoints.
int GetCheckPointsCount(lua_State* L);
// GetCheckPointInfo(n): x, y, z and value of the mission's checkpoint n
// (0-based); nothing for n outside the list.
int GetCheckPointInfo(lua_State* L);
// ShowCheckPoint(): the level's current numbered object becomes the shown
// checkpoint, made visible, and "say_show" goes to category "main"; without
// one nothing is shown.
int ShowCheckPoint(lua_State* L);
// ChangeCheckpointPosition(x, y): moves the shown checkpoint to (x, y, 0).
int ChangeCheckpointPosition(lua_State* L);

// Times.
// GetTime(): the current lap's time.
int GetTime(lua_State* L);
// GetTimeAttack(): the first lap's time.
int GetTimeAttack(lua_State* L);
// GetTimeBest(): the best timed lap before the current one; 0 without one.
int GetTimeBest(lua_State* L);
// GetBestTimeAttack(): the best lap of the current level's record.
int GetBestTimeAttack(lua_State* L);
// GetCheckpointTime(): the level's checkpoint timer.
int GetCheckpointTime(lua_State* L);
// UpdateRoundsTime(): 40 and a table holding, for laps 1 to 10, minutes,
// seconds, hundredths and whether the current lap has reached it.
int UpdateRoundsTime(lua_State* L);

} // namespace script
