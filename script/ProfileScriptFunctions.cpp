/*
 * Lets scripts read and change the profile and career values kept in the CPGameState that
 * GetGameState returns. Most pairs are thin wrappers around a template that takes the state's
 * member function as its argument and moves the value to or from Lua. Scores take a longer path:
 * BestLapRecord picks a lap, CheckPlayerRecords offers it to a level's table, GetRecords turns
 * that table into Lua tables and SaveScore asks the state to store them. SetDifficulty and
 * GetDifficulty bypass the state and use the global g_CamSpeed.
 */
#include "script/ProfileScriptFunctions.h"

#include "car/PVehicle.h"
#include "career/PGameState.h"
#include "core/ConfigSettings.h"
#include "core/Globals.h"
#include "script/GameStateInts.h"
#include "script/LapTimeParts.h"
#include "script/ScriptBinding.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

namespace script
{

namespace
{

constexpr std::int32_t kLightSidePlayer = 9;
constexpr std::int32_t kDarkSidePlayer = 10;

// Set is fixed at compile time, so each name setter gets its own instance. A number also counts as
// a name here: ReadString turns 7 into "7".
template <void (CPGameState::*Set)(const std::string&)> int SetStateName(lua_State* L)
{
    std::string name;
    CPGameState* state = GetGameState();
    if (state != nullptr && ReadString(L, 1, name))
        (state->*Set)(name);
    return 0;
}

template <const std::string& (CPGameState::*Get)() const> int PushStateName(lua_State* L)
{
    const CPGameState* state = GetGameState();
    PushString(L, state != nullptr ? (state->*Get)() : std::string());
    return 1;
}

std::string TimeText(const PScoreRecord& record)
{
    // A record without a name gets an empty time as well, so scripts see {"", ""} for it and not a
    // time of zeros.
    if (record.name.empty())
        return {};
    char text[48];
    // Two digits are a minimum width, not a limit: 1, 5 and 7 give "01:05:07", while 100 in the
    // first place prints all three digits.
    std::snprintf(text, sizeof(text), "%02d:%02d:%02d", record.p, record.q, record.r);
    return text;
}

// A table {name, time text} for the record.
void PushRecord(lua_State* L, const PScoreRecord& record)
{
    PushStringList(L, {record.name, TimeText(record)});
}

// The race's best timed lap as a score record of the profile; nothing
// without one. A lap of no time (0, negative or not finite) was never driven
// and is passed over, so it neither hides the timed laps nor enters a list.
std::optional<PScoreRecord> BestLapRecord(const CPGameState& state)
{
    const std::vector<float>& times = state.GetLapTimes();
    // The count is tested for being positive before the cast, since a negative int would become a
    // huge std::size_t. It is then capped by the stored times: a count of 5 with 3 times reads 3
    // laps, a count of -1 reads none.
    const std::size_t lapCount =
        state.GetLapCount() > 0
            ? std::min<std::size_t>(static_cast<std::size_t>(state.GetLapCount()), times.size())
            : 0;
    std::optional<PScoreRecord> best;
    for (std::size_t lap = 0; lap < lapCount; ++lap)
    {
        if (!std::isfinite(times[lap]) || times[lap] <= 0.0f)
            continue;
        const LapTimeParts parts = SplitLapTime(times[lap]);
        const PScoreRecord record{state.GetProfileName(), parts.minutes, parts.seconds,
                                  parts.hundredths};
        if (!best || IsBetterScore(record, *best))
            best = record;
    }
    return best;
}

} // namespace

int SetPlayerName(lua_State* L)
{
    return SetStateName<&CPGameState::SetPlayerName>(L);
}

int GetPlayerName(lua_State* L)
{
    // The number of arguments decides, not their value: GetPlayerName(nil) takes this branch and
    // returns "", not the player name.
    if (lua_gettop(L) > 0)
    {
        const CPVehicle* car = ReadObject<CPVehicle>(L, 1);
        PushString(L, car != nullptr ? car->GetCarName() : std::string());
        return 1;
    }
    return PushStateName<&CPGameState::GetPlayerName>(L);
}

int SetProfileName(lua_State* L)
{
    return SetStateName<&CPGameState::SetProfileName>(L);
}

int GetProfileName(lua_State* L)
{
    return PushStateName<&CPGameState::GetProfileName>(L);
}

int SetCurrentMission(lua_State* L)
{
    return SetStateInt<&CPGameState::SetCurrentMission>(L);
}

int GetCurrentMission(lua_State* L)
{
    return PushStateInt<&CPGameState::GetCurrentMission>(L);
}

int SetNumRacesPassed(lua_State* L)
{
    return SetStateInt<&CPGameState::SetRacesPassed>(L);
}

int GetNumRacesPassed(lua_State* L)
{
    return PushStateInt<&CPGameState::GetRacesPassed>(L);
}

int SetPoints(lua_State* L)
{
    return SetStateInt<&CPGameState::SetPoints>(L);
}

int GetPoints(lua_State* L)
{
    return PushStateInt<&CPGameState::GetPoints>(L);
}

int SetKills(lua_State* L)
{
    return SetStateInt<&CPGameState::SetScore>(L);
}

int GetScore(lua_State* L)
{
    return PushStateInt<&CPGameState::GetScore>(L);
}

int SetPlayerType(lua_State* L)
{
    // Only nil, false and a missing argument read as false. The number 0 is true in Lua, so
    // SetPlayerType(0) selects kDarkSidePlayer.
    const bool darkSide = ReadBool(L, 1);
    if (CPGameState* state = GetGameState())
        state->SetPlayerType(darkSide ? kDarkSidePlayer : kLightSidePlayer);
    return 0;
}

int SetPlayerMana(lua_State* L)
{
    return SetStateInt<&CPGameState::SetMana>(L);
}

int GetPlayerMana(lua_State* L)
{
    return PushStateInt<&CPGameState::GetMana>(L);
}

int SetMaxAbilityCount(lua_State* L)
{
    return SetStateInt<&CPGameState::SetAbilityCount>(L);
}

int ClearGameData(lua_State*)
{
    if (CPGameState* state = GetGameState())
        state->ClearRaceData();
    return 0;
}

int SetDifficult(lua_State* L)
{
    const bool easy = ReadBool(L, 1);
    if (CPGameState* state = GetGameState())
    {
        // The flag is stored first, so LoadDifficulty runs with the new choice already in the
        // state.
        state->SetEasy(easy);
        state->LoadDifficulty();
    }
    return 0;
}

int GetDifficult(lua_State* L)
{
    const CPGameState* state = GetGameState();
    PushNumber(L, state != nullptr && state->IsEasy() ? 1 : 0);
    return 1;
}

int SetDifficulty(lua_State* L)
{
    g_CamSpeed = ReadInt(L, 1);
    return 0;
}

int GetDifficulty(lua_State* L)
{
    // The stored integer comes back only as a yes or no: after SetDifficulty(3) this returns true,
    // after SetDifficulty(0) false.
    PushBool(L, g_CamSpeed != 0);
    return 1;
}

int GetRecords(lua_State* L)
{
    const int level = ReadInt(L, 1);
    const CPGameState* state = GetGameState();
    const std::vector<PScoreRecord>* records =
        state != nullptr ? state->GetScoreTable(level) : nullptr;
    if (!ReserveStack(L, 4))
        return 0;
    lua_newtable(L);
    if (records == nullptr)
        return 1;
    for (std::size_t i = 0; i < records->size(); ++i)
    {
        // Lua lists start at 1, so record 0 goes under key 1. lua_settable pops the key and the
        // inner table, which leaves the outer table on top for the next round and, at the end, as
        // the result.
        PushNumber(L, static_cast<double>(i + 1));
        PushRecord(L, (*records)[i]);
        lua_settable(L, -3);
    }
    return 1;
}

int CheckPlayerRecords(lua_State* L)
{
    const int level = ReadInt(L, 1);
    CPGameState* state = GetGameState();
    bool entered = false;
    if (state != nullptr)
    {
        const std::optional<PScoreRecord> best = BestLapRecord(*state);
        // Without a timed lap AddRecord is not called, and the script gets false.
        entered = best && state->AddRecord(level, *best);
    }
    PushBool(L, entered);
    return 1;
}

int SaveScore(lua_State* L)
{
    const CPGameState* state = GetGameState();
    PushBool(L, state != nullptr && SUCCEEDED(state->SaveScores()));
    return 1;
}

// Pushes nothing: the script receives the call's last argument. Without
// arguments there is nothing to hand back, so there is no result.
int AddScore(lua_State* L)
{
    ReadNumber(L, 1);
    return lua_gettop(L) > 0 ? 1 : 0;
}

int IsInTable(lua_State* L)
{
    ReadNumber(L, 1);
    PushBool(L, false);
    return 1;
}

int SetScoreLine(lua_State* L)
{
    std::string ignored;
    ReadString(L, 1, ignored);
    ReadNumber(L, 2);
    ReadNumber(L, 3);
    return 0;
}

int GetScoreLine(lua_State* L)
{
    ReadNumber(L, 1);
    PushString(L, std::string());
    PushNumber(L, 0);
    return 2;
}

} // namespace script
