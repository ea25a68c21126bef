/*
 * Answers Lua calls about the opponents in a race: where and what to spawn, which car is nearest,
 * who is still running, how the race is ranked and what the map shows. The functions read their
 * arguments from the Lua stack, query the current level, the game state or the enemy catalogue,
 * and return the number of results they leave on the stack. They keep no state of their own, so
 * answers follow the level and game state at the time of the call. Random choices go through
 * EngineRand, so the number and order of draws affect later ones. The helpers in the unnamed
 * namespace hold the shared rules for distances, sides, wrecks and bands.
 */
#include "script/OpponentScriptFunctions.h"

#include "car/PCar.h"
#include "car/PVehicle.h"
#include "career/PEnemyCatalogue.h"
#include "career/PGameState.h"
#include "core/ConfigSettings.h"
#include "core/Globals.h"
#include "core/Random.h"
#include "level/PCamera.h"
#include "level/PLevel.h"
#include "script/CarDisplayNames.h"
#include "script/ScriptBinding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace script
{

namespace
{

// Both limits are exclusive: a source exactly 25 or 40 units away does not count.
constexpr float kSourceNear = 25.0f;
constexpr float kSourceFar = 40.0f;
// Starting value of the nearest-car search, so a car farther away than this is not reported.
constexpr float kNearestLimit = 10000.0f;
// Number of opponents the side checks look at, and also the number of opponent slots in the race
// ranking.
constexpr std::size_t kSideCars = 5;
constexpr std::size_t kWideCars = 20;
// Band draws run from 0 to 99.
constexpr std::int32_t kDraws = 100;
constexpr float kQuarterTurn = 1.5707964f;
// GetPositionForEnemy: the spread around the player car without a type
// name, the spread with one, the edge of the level kept free, the speed
// above which spawns go ahead of the car, and the offset of a typed spawn.
constexpr float kDefaultSpread = 60.0f;
constexpr float kTypedSpread = 2.0f;
// Taken off at each edge, so a level 1000 units wide accepts x from -480 to 480.
constexpr float kLevelMargin = 20.0f;
constexpr float kMovingSpeed = 2.0f;
constexpr float kTypedOffset = 2.0f;
constexpr int kSpawnAttempts = 2;
// The overhead map: its right edge, left edge and bottom, the scale of a
// unit and where markers off the map go.
constexpr float kMapCentreFromRight = 109.0f;
// On a screen 1024 wide the map centre is at x 915, its left edge at 819, and hidden markers go to
// 1074.
constexpr float kMapLeftFromRight = 205.0f;
constexpr float kMapCentreY = 100.0f;
constexpr float kMapBottom = 200.0f;
constexpr float kMapScale = 500.0f;
constexpr float kOffMapBeyondRight = 50.0f;
constexpr std::string_view kPlayerPanelName = "10";

// Compared as whole strings, so the trailing underscore of the last name is part of the match.
constexpr std::array<std::string_view, 3> kLightSideModels = {"gaz_3110_main", "uaz", "zil_130_"};
constexpr std::array<std::string_view, 3> kDarkSideModels = {"audi_tt", "bmw", "volswagen_toureg"};

CPRefPtrT<CPVehicle> ReadCar(lua_State* L, int index)
{
    return ReadObject<CPVehicle>(L, index);
}

// A flag to compare with a source's: a number counts when it is not 0.
bool ReadFlag(lua_State* L, int index)
{
    // Lua itself treats the number 0 as true, so numbers need their own test. Checking the actual
    // type leaves a string such as "0" to ReadBool.
    if (lua_type(L, index) == LUA_TNUMBER)
        return ReadNumber(L, index) != 0.0;
    return ReadBool(L, index);
}

// Damage exactly at the threshold already counts as wrecked.
bool IsWrecked(const CPVehicle& car)
{
    return car.GetDamage() >= CPVehicle::kWreckDamage;
}

bool HasFlag(const CPVehicle& car, std::int32_t flag)
{
    return (car.GetFlags() & flag) != 0;
}

// Height counts too, so a point on a bridge above the car is farther away than its map position
// suggests.
float Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const D3DXVECTOR3 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// The vector of unit length along v; zero for a vector of no finite length.
D3DXVECTOR3 Normalised(const D3DXVECTOR3& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Written as a negated comparison so that a NaN length is caught along with zero; dividing by
    // either would spread invalid numbers into positions.
    if (!(length > 0.0f) || !std::isfinite(length))
        return {0.0f, 0.0f, 0.0f};
    return v / length;
}

// Applies the rotation only, with no translation. A quaternion that is not of unit length can also
// change the vector's length, which is why the callers normalise the result.
D3DXVECTOR3 Rotated(const D3DXVECTOR3& v, const D3DXQUATERNION& rotation)
{
    D3DXMATRIX matrix;
    D3DXMatrixRotationQuaternion(&matrix, &rotation);
    D3DXVECTOR3 turned;
    D3DXVec3TransformNormal(&turned, &v, &matrix);
    return turned;
}

// A draw from 0 to count - 1; 0 when there is nothing to draw from.
std::int32_t Draw(std::int32_t count)
{
    // The test avoids a modulo by zero, and an empty range uses up no random number.
    return count > 0 ? EngineRand() % count : 0;
}

// The name of the last band that matches the draw, else "".
std::string LastBandName(const std::vector<PBand>& bands, std::int32_t draw)
{
    // The loop runs on after a match, so where bands overlap the later one wins: if the first and
    // third both match a draw of 30, the third gives the name.
    std::string name;
    for (const PBand& band : bands)
    {
        if (band.Matches(draw))
            name = band.name;
    }
    return name;
}

// The sources of the group with the flag 25 to 40 units from the point.
std::vector<const PEnemySource*> NearSources(const std::string& group, bool flag,
                                             const D3DXVECTOR3& point)
{
    // The pointers refer to elements of the game state's own list, so they must be used before
    // that list can change; callers use them within the same script call.
    std::vector<const PEnemySource*> near;
    const CPGameState* state = GetGameState();
    const std::vector<PEnemySource>* sources =
        state != nullptr ? state->FindEnemySources(group) : nullptr;
    if (sources == nullptr)
        return near;
    for (const PEnemySource& source : *sources)
    {
        const float distance = Distance(source.position, point);
        if (source.flag == flag && distance > kSourceNear && distance < kSourceFar)
            near.push_back(&source);
    }
    return near;
}

// The player car of the current level, held for the call, or empty.
CPRefPtrT<CPVehicle> PlayerCar()
{
    const CPLevel* level = GetCurrentLevel();
    return level != nullptr ? level->GetCameraTarget() : nullptr;
}

// The offset of an enemy spawn from the player car (see GetPositionForEnemy).
D3DXVECTOR2 SpawnOffset(const CPVehicle& player, float spread, float playerSpeed)
{
    // A car moving faster than 2 gets a spawn ahead in four of five draws. The speed is tested
    // first, so a slower car uses up no random number here.
    if (playerSpeed > kMovingSpeed && EngineRand() % 5 > 0)
    {
        // With a spread of 60, k is 0 to 14, so the sideways part runs from -7.5 to 6.5 against 30
        // forward, a narrow fan around the car's heading.
        const auto k = static_cast<float>(Draw(static_cast<std::int32_t>(spread * 0.25f)));
        const D3DXVECTOR3 ahead(k - spread * 0.125f, spread * -0.5f, 0.0f);
        // Scaling after normalising puts the point half a spread away whatever the sideways draw.
        // Dropping z then shortens the offset on a slope.
        const D3DXVECTOR3 v = Normalised(Rotated(ahead, player.GetRotation())) * (spread * 0.5f);
        return {v.x, v.y};
    }
    // Otherwise the point lies on the edge of a square around the car. With a spread of 60 one
    // coordinate is -30 or 30 and the other a whole step from -30 to 29; the first draw chooses
    // which pair of sides is used.
    const float half = spread * 0.5f;
    const auto whole = static_cast<std::int32_t>(spread);
    if (EngineRand() % 2 > 0)
    {
        const auto along = static_cast<float>(Draw(whole)) - half;
        return {along, EngineRand() % 2 > 0 ? -half : half};
    }
    const auto along = static_cast<float>(Draw(whole)) - half;
    return {EngineRand() % 2 > 0 ? -half : half, along};
}

// Pushes the nearest car's position, the car and the distance.
int PushNearest(lua_State* L, const CPVehicle* best, float distance)
{
    // Returns no results rather than nils, so a script sees nothing at all when no car qualifies.
    if (best == nullptr)
        return 0;
    const D3DXVECTOR3& position = best->GetPosition();
    PushNumber(L, position.x);
    PushNumber(L, position.y);
    PushNumber(L, position.z);
    PushObject(L, best);
    PushNumber(L, distance);
    return 5;
}

// The nearest of the first `limit` opponents that `counts` accepts, or the
// player car when it has `side` and is strictly nearer.
template <class Counts>
int PushNearestOfSide(lua_State* L, const D3DXVECTOR3& point, std::size_t limit, std::int32_t side,
                      Counts counts)
{
    // The filter applies to opponents only; the player car is judged by its side flag alone, so
    // damage does not exclude it.
    const CPLevel* level = GetCurrentLevel();
    if (level == nullptr)
        return 0;
    const std::vector<CPRefPtrT<CPVehicle>>& opponents = level->GetOpponents();
    CPRefPtrT<CPVehicle> best;
    float bestDistance = kNearestLimit;
    for (std::size_t i = 0; i < std::min(limit, opponents.size()); ++i)
    {
        const CPVehicle* car = opponents[i].Get();
        if (car == nullptr || !counts(*car))
            continue;
        const float distance = Distance(car->GetPosition(), point);
        // Equal distances go to the later opponent, while the player must be strictly nearer: with
        // two opponents and the player all at 50, the second opponent is returned.
        if (distance <= bestDistance)
        {
            best = opponents[i];
            bestDistance = distance;
        }
    }
    const CPRefPtrT<CPVehicle> player = level->GetCameraTarget();
    if (player.IsSet() && HasFlag(*player, side))
    {
        const float distance = Distance(player->GetPosition(), point);
        if (distance < bestDistance)
        {
            best = player;
            bestDistance = distance;
        }
    }
    return PushNearest(L, best.Get(), bestDistance);
}

// 1 when one of the first five opponents has the side and is not wrecked.
int PushSideLeft(lua_State* L, std::int32_t side)
{
    // The result is a number, and 0 is true in Lua, so scripts must compare it with 1 or 0 instead
    // of testing it directly.
    const CPLevel* level = GetCurrentLevel();
    bool left = false;
    if (level != nullptr)
    {
        const std::vector<CPRefPtrT<CPVehicle>>& opponents = level->GetOpponents();
        for (std::size_t i = 0; i < std::min(kSideCars, opponents.size()); ++i)
        {
            const CPVehicle* car = opponents[i].Get();
            if (car != nullptr && HasFlag(*car, side) && !IsWrecked(*car))
                left = true;
        }
    }
    PushNumber(L, left ? 1.0 : 0.0);
    return 1;
}

template <std::size_t N>
bool IsOneOf(const std::string& name, const std::array<std::string_view, N>& names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// A player car with neither side flag has no allies. The other car is judged by its model name,
// not by its flags.
bool IsAlly(const CPVehicle& player, const std::string& name)
{
    return (HasFlag(player, CPVehicle::kLightSide) && IsOneOf(name, kLightSideModels)) ||
           (HasFlag(player, CPVehicle::kDarkSide) && IsOneOf(name, kDarkSideModels));
}

} // namespace

// Lua takes results from the top of the stack, so reporting one without pushing hands back the
// last argument.
int GetAICount(lua_State* L)
{
    return lua_gettop(L) > 0 ? 1 : 0;
}

// Unknown names and an absent catalogue both fall back to a default entry, so five results are
// pushed either way. Scripts read them by position, so the mixed order of values and texts must
// stay.
int GetEnemyData(lua_State* L)
{
    const std::string name(ReadCheckedString(L, 1));
    const PEnemyData* found = g_EnemyCatalogue != nullptr ? g_EnemyCatalogue->Find(name) : nullptr;
    const PEnemyData data = found != nullptr ? *found : PEnemyData{};
    PushNumber(L, data.value1);
    PushString(L, data.text2);
    PushNumber(L, data.value2);
    PushString(L, data.text1);
    PushString(L, data.text3);
    return 5;
}

int AddEnemy(lua_State* L)
{
    std::string name;
    ReadString(L, 1, name);
    ReadNumber(L, 2);
    ReadNumber(L, 3);
    return 0;
}

// Arguments 1 and 2 are not read. Whether argument 3 reads as a string decides between the given
// point and a random one near the player.
int GetPositionForEnemy(lua_State* L)
{
    std::string typeName;
    const bool typed = ReadString(L, 3, typeName);
    const float x = ReadFloat(L, 4);
    const float y = ReadFloat(L, 5);
    const CPLevel* level = GetCurrentLevel();
    const CPRefPtrT<CPVehicle> player = PlayerCar();
    if (!player.IsSet())
        return 0;
    const float spread = typed ? kTypedSpread : kDefaultSpread;
    // The level needs no null check here, since PlayerCar finds a car only when there is a current
    // level. The bounds are centred on the origin, and a level narrower than 40 units leaves a
    // negative half width that accepts nothing.
    const float halfWidth = level->GetWidth() * 0.5f - kLevelMargin;
    const float halfDepth = level->GetDepth() * 0.5f - kLevelMargin;
    bool accepted = false;
    D3DXVECTOR2 candidate(0.0f, 0.0f);
    // Stops at the first candidate inside the bounds. If both attempts fail, the last candidate is
    // still pushed, with false in front, so scripts must check the flag before using the point.
    for (int attempt = 0; attempt < kSpawnAttempts && !accepted; ++attempt)
    {
        const D3DXVECTOR2 offset = SpawnOffset(*player, spread, level->GetCarSpeed());
        const D3DXVECTOR3& position = player->GetPosition();
        candidate = typed ? D3DXVECTOR2(x + kTypedOffset, y + kTypedOffset)
                          : D3DXVECTOR2(position.x + offset.x, position.y + offset.y);
        accepted = -halfWidth <= candidate.x && candidate.x <= halfWidth &&
                   -halfDepth <= candidate.y && candidate.y <= halfDepth;
    }
    PushBool(L, accepted);
    PushNumber(L, candidate.x);
    PushNumber(L, candidate.y);
    return 3;
}

int GetEnemyType(lua_State* L)
{
    std::string group;
    ReadString(L, 1, group);
    // The first argument serves both as group name and as 1-based checkpoint number: 3 becomes
    // index 2. Widening to 64 bits before subtracting keeps the smallest 32-bit value from
    // overflowing.
    const std::int64_t checkpoint = static_cast<std::int64_t>(ReadInt(L, 1)) - 1;
    const bool flag = ReadFlag(L, 2);
    const CPRefPtrT<CPVehicle> player = PlayerCar();
    if (!player.IsSet())
        return 0;
    const std::vector<const PEnemySource*> near = NearSources(group, flag, player->GetPosition());
    std::string type;
    D3DXVECTOR3 position = player->GetPosition();
    if (!near.empty())
    {
        // The list is not empty here, so the drawn index is within it.
        const PEnemySource& source = *near[Draw(static_cast<std::int32_t>(near.size()))];
        position = source.position;
        type = LastBandName(source.enemyBands, Draw(kDraws));
    }
    else
    {
        const CPGameState* state = GetGameState();
        const std::int32_t draw = Draw(kDraws);
        // Rejects index -1, which an argument of 0 gives, and makes the narrowing cast below
        // lossless.
        const PCheckpoint* record = state != nullptr && checkpoint >= 0 && checkpoint < INT32_MAX
                                        ? state->FindCheckpoint(static_cast<int>(checkpoint))
                                        : nullptr;
        if (record != nullptr)
            type = FindBandName(record->enemyBands, draw);
    }
    PushString(L, type);
    // Tells whether a source was found, not whether a type was: when no band matches the draw, the
    // type is "" even with true here.
    PushBool(L, !near.empty());
    PushNumber(L, position.x);
    PushNumber(L, position.y);
    return 4;
}

// The flag comes first and the group second, the reverse of GetEnemyType.
int IsEnemySourceNear(lua_State* L)
{
    const bool flag = ReadFlag(L, 1);
    std::string group;
    ReadString(L, 2, group);
    const CPRefPtrT<CPVehicle> player = PlayerCar();
    if (!player.IsSet())
        return 0;
    PushBool(L, !NearSources(group, flag, player->GetPosition()).empty());
    return 1;
}

int SetPlayersPanel(lua_State* L)
{
    const CPGameState* state = GetGameState();
    if (state == nullptr)
        return 0;
    // Later names first, so that a stable sort puts them first among equals.
    std::vector<std::pair<std::string, std::int64_t>> ranking;
    // Widened before multiplying so that a large progress times the lap cannot overflow 32 bits. A
    // lap of 0 makes the score 0 whatever the progress.
    ranking.emplace_back(kPlayerPanelName, static_cast<std::int64_t>(state->GetPlayerProgress()) *
                                               state->GetCurrentLap());
    const CPLevel* level = GetCurrentLevel();
    // Slots run from 4 down to 0 behind the player's entry; the sort relies on this order for
    // ties.
    for (int slot = static_cast<int>(kSideCars) - 1; slot >= 0; --slot)
    {
        const std::string key = level != nullptr
                                    ? level->GetProgressKey(static_cast<std::size_t>(slot))
                                    : std::string();
        const PRaceProgress progress =
            state->FindRaceProgress(key.empty() ? std::to_string(slot) : key);
        ranking.emplace_back(std::to_string(slot),
                             static_cast<std::int64_t>(progress.progress) * progress.lap);
    }
    // Must stay stable: with all scores equal the result is "10", "4", "3", "2", "1", "0".
    std::stable_sort(ranking.begin(), ranking.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<std::string> names;
    for (const auto& entry : ranking)
        names.push_back(entry.first);
    PushStringList(L, names);
    return 1;
}

int GetAIPositions(lua_State* L)
{
    const CPLevel* level = GetCurrentLevel();
    const CPRefPtrT<CPVehicle> player = PlayerCar();
    const CPCamera* camera = level != nullptr ? level->GetCamera() : nullptr;
    const CPGameState* state = GetGameState();
    if (!player.IsSet() || camera == nullptr || state == nullptr)
        return 0;
    const float extent = std::max(level->GetWidth(), level->GetDepth());
    // The longer side of the level spans 500 screen units, and a level without extent gives 0
    // instead of a division by zero.
    const float scale = extent > 0.0f ? 1.0f / extent : 0.0f;
    const float angle = camera->GetYaw() - kQuarterTurn;
    const float cosine = std::cos(angle);
    const float sine = std::sin(angle);
    const auto screenWidth = static_cast<float>(g_ScreenWidth);
    const D3DXVECTOR3& origin = player->GetPosition();
    const auto& positions = state->PanelPositions();
    // Counts table values, not markers: five entries give 15. It is pushed before the table so
    // that it becomes the first result.
    PushNumber(L, 3.0 * static_cast<double>(positions.size()));
    lua_newtable(L);
    int key = 0;
    for (const auto& [name, position] : positions)
    {
        const float rx = position.x - origin.x;
        // World y is negated because screen y grows downwards. Example: longer side 2000, camera
        // yaw a quarter turn (so no rotation), screen 1024 wide, entry 100 right and 40 up: rx is
        // 100 and ry -40, which puts the marker at x 915 + 25 = 940 and y 100 - 10 = 90.
        const float ry = -(position.y - origin.y);
        float mx =
            (screenWidth - kMapCentreFromRight) + scale * (rx * cosine - ry * sine) * kMapScale;
        const float my = scale * (rx * sine + ry * cosine) * kMapScale + kMapCentreY;
        // Entries past the left edge or the bottom keep their place in the table and only have x
        // moved off the screen, so the groups of three stay aligned.
        if (mx < screenWidth - kMapLeftFromRight || my > kMapBottom)
            mx = screenWidth + kOffMapBeyondRight;
        PushNumber(L, mx);
        SetField(L, ++key);
        PushNumber(L, my);
        SetField(L, ++key);
        PushBool(L, IsAlly(*player, level->GetPanelModel(name)));
        SetField(L, ++key);
    }
    return 2;
}

int GetNearestBrevanPlayer(lua_State* L)
{
    const D3DXVECTOR3 point(ReadFloat(L, 1), ReadFloat(L, 2), ReadFloat(L, 3));
    const bool wide = ReadBool(L, 4);
    return PushNearestOfSide(L, point, wide ? kWideCars : kSideCars, CPVehicle::kLightSide,
                             [wide](const CPVehicle& car)
                             {
                                 // With the wide flag, traffic cars qualify even when wrecked,
                                 // while other light-side cars must still be running.
                                 return (HasFlag(car, CPVehicle::kLightSide) && !IsWrecked(car)) ||
                                        (wide && HasFlag(car, CPVehicle::kTrafficCar));
                             });
}

// Damage plays no part in this filter, so a wrecked dark-side car can be the answer.
int GetNearestKetharPlayer(lua_State* L)
{
    const D3DXVECTOR3 point(ReadFloat(L, 1), ReadFloat(L, 2), ReadFloat(L, 3));
    return PushNearestOfSide(L, point, kSideCars, CPVehicle::kDarkSide,
                             [](const CPVehicle& car)
                             { return HasFlag(car, CPVehicle::kDarkSide); });
}

int GetAIDamage(lua_State* L)
{
    std::string name;
    ReadString(L, 1, name);
    const CPLevel* level = GetCurrentLevel();
    if (level == nullptr)
        return 0;
    const std::string model = CarModelName(name);
    float damage = 0.0f;
    // Searches the whole opponent list, not just the first five; when several share a model, the
    // first one's damage is reported.
    for (const CPRefPtrT<CPVehicle>& car : level->GetOpponents())
    {
        if (car.IsSet() && car->GetCarName() == model)
        {
            damage = car->GetDamage();
            break;
        }
    }
    PushNumber(L, damage);
    return 1;
}

int IsLightLeft(lua_State* L)
{
    return PushSideLeft(L, CPVehicle::kLightSide);
}

int IsDarkLeft(lua_State* L)
{
    return PushSideLeft(L, CPVehicle::kDarkSide);
}

int ActivateAbilitiesAI(lua_State* L)
{
    const CPRefPtrT<CPVehicle> car = ReadCar(L, 1);
    PushNumber(L, car.IsSet() ? car->GetAbilityCount() : 0);
    return 1;
}

int GetPlayerSpeedAI(lua_State* L)
{
    const CPRefPtrT<CPVehicle> car = ReadCar(L, 1);
    const CPRefPtrT<CPCar> model = car.IsSet() ? car->GetCar() : nullptr;
    PushNumber(L, model.IsSet() ? model->GetSpeed() : 0.0f);
    return 1;
}

int PlayerNitroAI(lua_State* L)
{
    const CPRefPtrT<CPVehicle> car = ReadCar(L, 1);
    if (!car.IsSet())
        return 0;
    // The number of arguments decides, not their values: an explicit nil as second argument still
    // takes the EnableNitroAI branch.
    if (lua_gettop(L) >= 2)
        car->EnableNitroAI(ReadFloat(L, 2), ReadFloat(L, 3));
    else
        car->SetNitro(0.0f);
    return 0;
}

int SetAbilitiesCountAI(lua_State* L)
{
    const CPRefPtrT<CPVehicle> car = ReadCar(L, 1);
    const std::int32_t count = ReadInt(L, 2);
    if (car.IsSet())
        car->SetAbilityCount(count);
    return 0;
}

// Uses the same forward axis as the spawn offset: a car without rotation gives (0, -1, 0).
int GetPlayerDirectionAI(lua_State* L)
{
    const CPRefPtrT<CPVehicle> car = ReadCar(L, 1);
    if (!car.IsSet())
        return 0;
    const D3DXVECTOR3 direction =
        Normalised(Rotated(D3DXVECTOR3(0.0f, -1.0f, 0.0f), car->GetRotation()));
    PushNumber(L, direction.x);
    PushNumber(L, direction.y);
    PushNumber(L, direction.z);
    return 3;
}

} // namespace script
