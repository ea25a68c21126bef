/*
 * Lets scripts run the current level: create and delete it, start and stop the race, and read or
 * change rules, checkpoints and lap times. A call looks up the level or the game state afresh, so
 * no such pointer is kept between calls. Arguments come from the Lua stack, results are pushed
 * onto it, and the C++ return value tells Lua how many there are. InitLevel has to come before
 * StartLevel, which does nothing without a level. Flags and lap times go through small templates
 * that take the accessor as a template argument.
 */
#include "script/LevelScriptFunctions.h"

#include "Render/PParticleManager.h"
#include "career/LevelSourcePoints.h"
#include "career/PGameState.h"
#include "core/Globals.h"
#include "core/PCommandDispatcher.h"
#include "core/PLog.h"
#include "level/PLevel.h"
#include "script/GameStateInts.h"
#include "script/LapTimeParts.h"
#include "script/ScriptBinding.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace script
{

namespace
{

constexpr int kLevelTimeCoefficient = 4;
constexpr int kShownLaps = 10;
// Four table entries for each shown lap, 4 * 10 = 40; UpdateRoundsTime returns this count beside
// the table.
constexpr int kLapTimeResults = 4 * kShownLaps;
// The laps a race may have and the longest level time a script may set, in
// seconds (a day); values outside are refused with a report.
constexpr double kMaxLaps = 99.0;
constexpr double kMaxLevelTime = 86400.0;

// True when the first argument is a number from `low` to `high`; otherwise
// (not a number included) the function's refusal is reported.
bool InRange(lua_State* L, const char* function, double low, double high)
{
    // lua_isnumber also accepts a string that converts to a number. Anything else becomes NaN,
    // which fails both comparisons below and so takes the refusal path without a test of its own.
    const double value = lua_isnumber(L, 1) != 0 ? lua_tonumber(L, 1) : std::nan("");
    if (value >= low && value <= high)
        return true;
    GetLog().Print(0, "%s: %g is not a value from %g to %g; refused\n", function, value, low, high);
    return false;
}

// Pushes minutes, seconds and hundredths of the time.
int PushLapTime(lua_State* L, float seconds)
{
    // A time of 75.5 gives whole seconds 75, so 1 minute, 15 seconds and 50 hundredths. The three
    // pushes must keep this order, since scripts receive the results by position.
    const LapTimeParts parts = SplitLapTime(seconds);
    PushNumber(L, parts.minutes);
    PushNumber(L, parts.seconds);
    PushNumber(L, parts.hundredths);
    return 3;
}

// The setter is a template argument, so each use compiles to a direct call. The flag is read even
// when there is no level to receive it.
template <void (CPLevel::*Set)(bool)> int SetLevelFlag(lua_State* L)
{
    const bool value = ReadBool(L, 1);
    if (CPLevel* level = GetCurrentLevel())
        (level->*Set)(value);
    return 0;
}

template <bool (CPLevel::*Get)() const> int PushLevelFlag(lua_State* L)
{
    const CPLevel* level = GetCurrentLevel();
    // Without a level there are no results at all, which a script that assigns the call to a
    // variable sees as nil, not false.
    if (level == nullptr)
        return 0;
    PushBool(L, (level->*Get)());
    return 1;
}

// The lap time pushed by a function that reads the game state; 0 without one.
template <float (*Seconds)(const CPGameState&)> int PushStateLapTime(lua_State* L)
{
    const CPGameState* state = GetGameState();
    // Without a game state the script still gets three results, all zero, so it can format them
    // without a check.
    return PushLapTime(L, state != nullptr ? Seconds(*state) : 0.0f);
}

float CurrentLapTime(const CPGameState& state)
{
    return state.GetCurrentLapTime();
}

float FirstLapTime(const CPGameState& state)
{
    // Laps count from 1 here, as in the loop of UpdateRoundsTime.
    return state.GetLapTime(1);
}

// The shortest positive lap time among the laps before the current one.
float BestEarlierLapTime(const CPGameState& state)
{
    const std::vector<float>& times = state.GetLapTimes();
    // Lap n is entry n - 1 of the list, so the laps before current lap 3 are entries 0 and 1. The
    // minimum keeps the loop inside a list that is shorter than that, and on lap 1 or below
    // nothing is searched.
    const std::size_t earlier =
        state.GetCurrentLap() > 1
            ? std::min(times.size(), static_cast<std::size_t>(state.GetCurrentLap() - 1))
            : 0;
    // Zero doubles as "none found yet", which works because only positive times are taken. With
    // earlier times 62.0, 0.0 and 58.5 the zero is skipped and the result is 58.5.
    float best = 0.0f;
    for (std::size_t i = 0; i < earlier; ++i)
    {
        if (times[i] > 0.0f && (best == 0.0f || times[i] < best))
            best = times[i];
    }
    return best;
}

SourcePointMap SourcePointsOf(const CPLevel& level)
{
    // Has the plain function form that SetLevelSourcePointReader takes, so LoadMissionInfo can
    // hand it over without tying the career code to a particular level.
    return level.GetSourcePoints();
}

} // namespace

int InitLevel(lua_State* L)
{
    std::string name;
    ReadString(L, 1, name);
    const bool singleRace = ReadBool(L, 2);
    const bool timeAttack = lua_gettop(L) >= 3 && ReadBool(L, 3);
    // The arguments are read first, then the old level goes before the new one is constructed, so
    // the two never exist side by side. Deleting null does nothing, which covers the first call.
    delete GetCurrentLevel();
    auto* level = new CPLevel;
    // Loading is a separate step after construction. The local pointer is not kept; later calls
    // reach the level through GetCurrentLevel.
    level->Load(name, singleRace, timeAttack);
    return 0;
}

int StartLevel(lua_State*)
{
    if (CPLevel* level = GetCurrentLevel())
        level->Start();
    return 0;
}

int StopLevel(lua_State*)
{
    // The particles are reset even when no level exists, and before the level is stopped.
    if (g_ParticleManager != nullptr)
        g_ParticleManager->Reset();
    if (CPLevel* level = GetCurrentLevel())
        level->Stop();
    return 0;
}

int DeleteLevel(lua_State*)
{
    // Deleting null does nothing, so a second call in a row is harmless as long as GetCurrentLevel
    // gives null by then.
    delete GetCurrentLevel();
    return 0;
}

int SetLevelTransportCount(lua_State* L)
{
    return SetStateInt<&CPGameState::SetTransportCount>(L);
}

int LoadMissionInfo(lua_State* L)
{
    std::string name;
    CPGameState* state = GetGameState();
    if (state == nullptr || !ReadString(L, 1, name))
        return 0;
    // The enemy sources stand at the current level's source points.
    SetLevelSourcePointReader(SourcePointsOf);
    // Runs after the reader is registered, because the enemy sources are placed from those points
    // while the mission loads.
    state->LoadMissionInfo(name);
    return 0;
}

int SetLevelTime(lua_State* L)
{
    // The bound applies to the script's own value, before the coefficient. The product may be
    // larger than a day.
    if (!InRange(L, "SetLevelTime", 0.0, kMaxLevelTime))
        return 0;
    const float seconds = ReadFloat(L, 1);
    CPLevel* level = GetCurrentLevel();
    if (level == nullptr)
        return 0;
    const CPGameState* state = GetGameState();
    // Without a game state the time is taken unscaled. With a coefficient of 1.5, for example, a
    // script value of 100 sets a limit of 150 seconds.
    const float coefficient =
        state != nullptr ? state->GetDifficultyCoefficient(kLevelTimeCoefficient) : 1.0f;
    level->SetTimeLimit(seconds * coefficient);
    return 0;
}

int SetPlaceToFinish(lua_State* L)
{
    const std::int32_t place = ReadInt(L, 1);
    if (CPLevel* level = GetCurrentLevel())
        level->SetPlaceToFinish(place);
    return 0;
}

int SetNumRounds(lua_State* L)
{
    // The range test comes first, so a refused value leaves the lap count as it was.
    if (!InRange(L, "SetNumRounds", 1.0, kMaxLaps))
        return 0;
    return SetStateInt<&CPGameState::SetLapCount>(L);
}

int GetRoundsNumber(lua_State* L)
{
    return PushStateInt<&CPGameState::GetLapCount>(L);
}

int GetCurrentRound(lua_State* L)
{
    return PushStateInt<&CPGameState::GetCurrentLap>(L);
}

int SetRoundTime(lua_State* L)
{
    const float seconds = ReadFloat(L, 1);
    if (CPGameState* state = GetGameState())
        state->SetLapTimeLimit(seconds);
    return 0;
}

int GetRoundTime(lua_State* L)
{
    const CPGameState* state = GetGameState();
    PushNumber(L, state != nullptr ? state->GetLapTimeLimit() : 0.0f);
    return 1;
}

int ClearLevelTimers(lua_State*)
{
    CPGameState* state = GetGameState();
    // The time belongs to the game state, yet it is reset only while a level exists; both must be
    // there.
    if (GetCurrentLevel() != nullptr && state != nullptr)
        state->ResetLevelTime();
    return 0;
}

int SetUpdateTime(lua_State* L)
{
    return SetLevelFlag<&CPLevel::SetRaceRunning>(L);
}

int IsRaceStarted(lua_State* L)
{
    return PushLevelFlag<&CPLevel::IsRaceRunning>(L);
}

int SetLevelStarted(lua_State* L)
{
    const bool started = ReadBool(L, 1);
    if (CPGameState* state = GetGameState())
        state->SetLevelStarted(started);
    return 0;
}

int IsLevelStarted(lua_State* L)
{
    const CPGameState* state = GetGameState();
    PushBool(L, state != nullptr && state->IsLevelStarted());
    return 1;
}

int IsSingleMode(lua_State* L)
{
    return PushLevelFlag<&CPLevel::IsSingleRace>(L);
}

int IsTimeMode(lua_State* L)
{
    return PushLevelFlag<&CPLevel::IsTimeAttack>(L);
}

int SetReversed(lua_State* L)
{
    return SetLevelFlag<&CPLevel::SetReversed>(L);
}

int GetLevelSize(lua_State* L)
{
    const CPLevel* level = GetCurrentLevel();
    if (level == nullptr)
        return 0;
    PushNumber(L, level->GetWidth());
    PushNumber(L, level->GetDepth());
    return 2;
}

int GetCheckPointsCount(lua_State* L)
{
    const CPGameState* state = GetGameState();
    PushNumber(L, state != nullptr ? static_cast<double>(state->GetCheckpoints().size()) : 0.0);
    return 1;
}

int GetCheckPointInfo(lua_State* L)
{
    const std::int32_t index = ReadInt(L, 1);
    const CPGameState* state = GetGameState();
    // A missing state and an index outside the list end the same way, with no results. Scripts can
    // take the valid range from GetCheckPointsCount: 0 to count - 1.
    const PCheckpoint* checkpoint = state != nullptr ? state->FindCheckpoint(index) : nullptr;
    if (checkpoint == nullptr)
        return 0;
    PushNumber(L, checkpoint->x);
    PushNumber(L, checkpoint->y);
    PushNumber(L, checkpoint->z);
    PushNumber(L, checkpoint->value);
    return 4;
}

int ShowCheckPoint(lua_State*)
{
    CPLevel* level = GetCurrentLevel();
    if (level == nullptr)
        return 0;
    const CPLevel::NumberedObject* current = level->GetCurrentNumberedObject();
    // Null when there is no current numbered object or when its object reference is empty.
    CPGameObject* shown = current != nullptr ? current->object.Get() : nullptr;
    // Null is passed on as well, both here and to the marker below, so a call without a current
    // object clears the checkpoint shown before.
    level->SetShownCheckpoint(shown);
    if (shown != nullptr)
    {
        shown->SetVisible(true);
        if (CPCommandDispatcher* dispatcher = GetCommandDispatcher())
            dispatcher->SendByCategory("main", "say_show", "");
    }
    level->GetCheckpointMarker().Show(shown);
    return 0;
}

int ChangeCheckpointPosition(lua_State* L)
{
    const float x = ReadFloat(L, 1);
    const float y = ReadFloat(L, 2);
    const CPLevel* level = GetCurrentLevel();
    // The counted reference keeps the object alive until the move is finished.
    const CPRefPtrT<CPGameObject> shown = level != nullptr ? level->GetShownCheckpoint() : nullptr;
    if (!shown.IsSet())
        return 0;
    // The height is not an argument; the checkpoint is always put at z = 0.
    shown->SetPosition(x, y, 0.0f);
    // SetPosition is followed by an explicit update so that the object's transforms match the new
    // place at once.
    shown->UpdateTransforms();
    return 0;
}

int GetTime(lua_State* L)
{
    return PushStateLapTime<CurrentLapTime>(L);
}

int GetTimeAttack(lua_State* L)
{
    return PushStateLapTime<FirstLapTime>(L);
}

int GetTimeBest(lua_State* L)
{
    return PushStateLapTime<BestEarlierLapTime>(L);
}

int GetBestTimeAttack(lua_State* L)
{
    const CPLevel* level = GetCurrentLevel();
    if (level == nullptr)
        return 0;
    const CPGameState* state = GetGameState();
    // A missing state or record gives zero times, whereas a missing level gives no results at all.
    const PLevelRecord* record =
        state != nullptr ? state->GetLevelRecord(level->GetLevelNumber()) : nullptr;
    return PushLapTime(L, record != nullptr ? record->bestTime : 0.0f);
}

int GetCheckpointTime(lua_State* L)
{
    const CPLevel* level = GetCurrentLevel();
    if (level == nullptr)
        return 0;
    // The timer is kept by the level, so no game state is needed here.
    return PushLapTime(L, level->GetCheckpointTimer());
}

int UpdateRoundsTime(lua_State* L)
{
    const CPGameState* state = GetGameState();
    // The count is pushed before the table is created, so it is the first result and the table the
    // second. The loop must leave the table on top of the stack.
    PushNumber(L, kLapTimeResults);
    lua_newtable(L);
    for (int lap = 1; lap <= kShownLaps; ++lap)
    {
        const LapTimeParts parts = SplitLapTime(state != nullptr ? state->GetLapTime(lap) : 0.0f);
        // Each lap fills four consecutive keys from 1 up: lap 1 takes 1 to 4, lap 2 takes 5 to 8
        // and lap 10 takes 37 to 40.
        const int key = 4 * lap - 3;
        PushNumber(L, parts.minutes);
        SetField(L, key);
        PushNumber(L, parts.seconds);
        SetField(L, key + 1);
        PushNumber(L, parts.hundredths);
        SetField(L, key + 2);
        // True for the current lap and those before it. On lap 3 the keys 4, 8 and 12 are true and
        // the rest false, which tells a lap not yet reached from one with a zero time.
        PushBool(L, state != nullptr && state->GetCurrentLap() >= lap);
        SetField(L, key + 3);
    }
    return 2;
}

} // namespace script
