/*
 * Answers script questions about the current level: where its path spline runs, how it is lit and
 * what a ray hits. The level is looked up in the call that needs it, and the one thing kept
 * between calls is the search hint of GetPlayerSplineAngle. Functions that look up the spline push
 * nothing when they have no answer. The two ray functions instead push a fixed number of results,
 * four or five, whether they hit or miss.
 */
#include "script/TrackScriptFunctions.h"

#include "core/Globals.h"
#include "core/PGameObject.h"
#include "core/PRayQuery.h"
#include "core/PWeakRef.h"
#include "level/PCamera.h"
#include "level/PLevel.h"
#include "level/PSpline.h"
#include "script/ScriptBinding.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

namespace script
{

namespace
{

constexpr float kNearLineRadius = 20.0f;
// Distances are compared squared, which saves a square root: 20 * 20 = 400.
constexpr float kNearLineSquared = kNearLineRadius * kNearLineRadius;
constexpr float kQuarterTurn = 1.5707964f;
constexpr float kFullTurn = 6.2831855f;
constexpr float kLineCentreZ = 0.5f;
constexpr float kInterfaceRayLength = 100000.0f;
// Three colours of four values and a direction of three: 3 * 4 + 3 = 15.
constexpr int kLightValues = 15;

// The hint of GetPlayerSplineAngle: a line of the track line it was taken
// from, valid only while that spline lives.
struct SplineAngleCache
{
    CPWeakRef<CPSpline> spline;
    CPLine* hint = nullptr;
};

// Outlives the level it was filled from, so the spline must be compared before the hint is used.
SplineAngleCache& g_SplineAngleCache()
{
    static SplineAngleCache cache;
    return cache;
}

// Follows `steps` links from `line`, forward along the next links or back
// along the previous ones; a ring of `count` lines is gone round at most
// once. Null when a link is missing.
CPLine* Walk(CPLine* line, std::int64_t steps, int count, bool forward)
{
    // Dropping whole rounds bounds the loop: 25 steps on 10 lines become 5, and 20 become 0, which
    // returns the starting line. A count of 0 also means no steps, and the test avoids a division
    // by zero.
    steps = count > 0 ? steps % count : 0;
    for (; steps > 0 && line != nullptr; --steps)
        line = forward ? line->next : line->previous;
    return line;
}

// The first line after `first` whose centre lies near (x, y), else null.
CPLine* FirstNearLine(const CPSpline& spline, const D3DXVECTOR3& point)
{
    // The caller must have checked that the spline has a first line, since it is dereferenced
    // below.
    CPLine* first = spline.GetFirstLine();
    const int count = spline.GetLineCount();
    CPLine* line = first->next;
    // Ends at a missing link, on coming back to the first line, or after count lines, so links
    // that never lead back to the first line cannot keep it running.
    for (int i = 0; line != nullptr && line != first && i < count; ++i, line = line->next)
    {
        if (line->SquaredCentreDistance(point) < kNearLineSquared)
            return line;
    }
    return nullptr;
}

// The angle brought into [0, 2 pi]; 0 for an angle that is not finite.
float WrapAngle(float angle)
{
    if (!std::isfinite(angle))
        return 0.0f;
    // 7.0 becomes about 0.717 and -1.0 about 5.283. The test is strict, so exactly one full turn
    // stays as it is.
    if (angle > kFullTurn)
        angle = std::fmod(angle, kFullTurn);
    if (angle < 0.0f)
        angle = std::fmod(angle, kFullTurn) + kFullTurn;
    return angle;
}

void PushVector(lua_State* L, const D3DXVECTOR3& vector)
{
    PushNumber(L, vector.x);
    PushNumber(L, vector.y);
    PushNumber(L, vector.z);
}

void PushColour(lua_State* L, const D3DCOLORVALUE& colour)
{
    PushNumber(L, colour.r);
    PushNumber(L, colour.g);
    PushNumber(L, colour.b);
    PushNumber(L, colour.a);
}

D3DCOLORVALUE ReadColour(lua_State* L, int index)
{
    return {ReadFloat(L, index), ReadFloat(L, index + 1), ReadFloat(L, index + 2),
            ReadFloat(L, index + 3)};
}

// Keeps the five results of CrossInterfaceRay in shape when no ray can be cast: no hit, a null
// object and a zero point.
int PushInterfaceMiss(lua_State* L)
{
    PushBool(L, false);
    PushObject(L, nullptr);
    PushNumber(L, 0.0);
    PushNumber(L, 0.0);
    PushNumber(L, 0.0);
    return 5;
}

// The point where the ray from `eye` along `direction` meets z = 0; 0 for a
// coordinate that is not finite (a ray parallel to the ground).
double GroundCoordinate(float eye, float direction, float eyeZ, float directionZ)
{
    if (directionZ == 0.0f)
        return 0.0;
    // The ray reaches z = 0 at t = -eyeZ / directionZ, and the coordinate is eye + t * direction.
    // From x = 2 at height 10 with direction x 0.6 and z -0.8, this gives 2 - 0.6 * 10 / -0.8 =
    // 9.5.
    const double value = static_cast<double>(eye) -
                         static_cast<double>(direction) * eyeZ / static_cast<double>(directionZ);
    return std::isfinite(value) ? value : 0.0;
}

// The unit ray through the screen point from the main view's eye; false
// when the view gives none.
bool InterfaceRay(const CPPerspectiveCamera& view, float sx, float sy, D3DXVECTOR3& direction)
{
    // Maps screen coordinates of 0 to 1, with y downwards, to clip space of -1 to 1, with y
    // upwards: (0.5, 0.5) becomes (0, 0) and (0, 0) becomes (-1, 1).
    const D3DXVECTOR4 clip(2.0f * sx - 1.0f, 1.0f - 2.0f * sy, 1.0f, 1.0f);
    D3DXVECTOR4 world;
    D3DXVec4Transform(&world, &clip, &view.GetInverseViewProjectionMatrix());
    if (world.w == 0.0f || !std::isfinite(world.w))
        return false;
    const D3DXVECTOR3 point(world.x / world.w, world.y / world.w, world.z / world.w);
    const D3DXVECTOR3 difference = point - view.GetEye();
    const float length = std::sqrt(difference.x * difference.x + difference.y * difference.y +
                                   difference.z * difference.z);
    // Written as a negation so that a NaN length is refused along with zero.
    if (!(length > 0.0f) || !std::isfinite(length))
        return false;
    direction = difference / length;
    return true;
}

} // namespace

int GetSplineLineCount(lua_State* L)
{
    PushNumber(L, 1.0);
    return 1;
}

int GetSplineLinePoint(lua_State* L)
{
    const std::int32_t steps = ReadInt(L, 1);
    const CPLevel* level = GetCurrentLevel();
    CPSpline* spline = level != nullptr ? level->GetPathSpline().Get() : nullptr;
    const CPLine* line = spline != nullptr ? spline->GetFirstLine() : nullptr;
    // Zero or negative steps stay on the first line; a step count equal to the number of lines
    // comes round to it again.
    if (line != nullptr && steps > 0)
        line = Walk(spline->GetFirstLine(), steps, spline->GetLineCount(), true);
    if (line == nullptr)
        return 0;
    PushVector(L, line->centre);
    return 3;
}

int GetClosestLineCenter(lua_State* L)
{
    const D3DXVECTOR3 point(ReadFloat(L, 1), ReadFloat(L, 2), ReadFloat(L, 3));
    // Held in 64 bits so that negating the lowest 32-bit number cannot overflow.
    const std::int64_t steps = ReadInt(L, 4);
    const CPLevel* level = GetCurrentLevel();
    CPSpline* spline = level != nullptr ? level->GetPathSpline().Get() : nullptr;
    if (spline == nullptr || spline->GetFirstLine() == nullptr)
        return 0;
    CPLine* line = FirstNearLine(*spline, point);
    if (line == nullptr)
        return 0;
    // The sign is reversed to what one might expect: -3 goes three lines forward along the next
    // links, 3 goes three lines back.
    line = Walk(line, steps < 0 ? -steps : steps, spline->GetLineCount(), steps < 0);
    if (line == nullptr)
        return 0;
    float radius = kNearLineRadius;
    // The search gets its own copy of the pointer, so `line` remains the one whose centre is
    // pushed.
    CPLine* start = line;
    const float heading = spline->FindClosestLine(line->centre, radius, 0, start, -1);
    PushNumber(L, line->centre.x);
    PushNumber(L, line->centre.y);
    PushNumber(L, kLineCentreZ);
    // Turned back by a quarter turn and not wrapped: a heading of 0 comes out as about -1.571.
    PushNumber(L, heading - kQuarterTurn);
    return 4;
}

int GetPlayerSplineAngle(lua_State* L)
{
    const bool reset = lua_gettop(L) >= 1 && ReadBool(L, 1);
    const CPLevel* level = GetCurrentLevel();
    CPSpline* spline = level != nullptr ? level->GetPathSpline().Get() : nullptr;
    const CPRefPtrT<CPVehicle> car = level != nullptr ? level->GetCameraTarget() : nullptr;
    if (spline == nullptr || !car.IsSet())
        return 0;
    SplineAngleCache& cache = g_SplineAngleCache();
    // A hint is good only for the spline it came from. After a change of spline, or on request, it
    // starts over from the line that the spline itself found last.
    if (reset || !cache.spline.RefersTo(spline))
    {
        cache.spline = spline;
        cache.hint = spline->GetLastFoundLine();
    }
    float radius = kNearLineRadius;
    const float angle = spline->FindClosestLine(car->GetPosition(), radius, 0, cache.hint, -1);
    // The player's heading is passed on as the level gives it; only the track angle is wrapped.
    PushNumber(L, level->GetPlayerHeading());
    PushNumber(L, WrapAngle(angle));
    return 2;
}

int GetLight(lua_State* L)
{
    const CPLevel* level = GetCurrentLevel();
    if (level == nullptr || !ReserveStack(L, kLightValues))
        return 0;
    const D3DLIGHT9& light = level->GetLight();
    PushColour(L, light.Diffuse);
    PushColour(L, light.Specular);
    PushColour(L, light.Ambient);
    PushVector(L, light.Direction);
    return kLightValues;
}

int SetLight(lua_State* L)
{
    CPLevel* level = GetCurrentLevel();
    if (level == nullptr)
        return 0;
    // Starts from a copy of the present light, so that the D3DLIGHT9 fields not set below, such as
    // the type and the range, keep their values.
    D3DLIGHT9 light = level->GetLight();
    light.Diffuse = ReadColour(L, 1);
    // Each colour takes four arguments, so they start at 1, 5 and 9 and the direction at 13.
    light.Specular = ReadColour(L, 5);
    light.Ambient = ReadColour(L, 9);
    light.Direction = D3DXVECTOR3(ReadFloat(L, 13), ReadFloat(L, 14), ReadFloat(L, 15));
    level->SetLight(light);
    return 0;
}

int CrossPlayerRay(lua_State* L)
{
    const D3DXVECTOR3 origin(ReadFloat(L, 1), ReadFloat(L, 2), ReadFloat(L, 3));
    // Computed in double because squaring a large float, such as 1e30, would leave the range of
    // float.
    const double dx = ReadFloat(L, 4);
    const double dy = ReadFloat(L, 5);
    const double dz = ReadFloat(L, 6);
    const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
    // A zero vector has no direction to normalise; the negated test also catches NaN.
    if (!(length > 0.0))
    {
        PushBool(L, false);
        PushVector(L, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        return 4;
    }
    const D3DXVECTOR3 unit(static_cast<float>(dx / length), static_cast<float>(dy / length),
                           static_cast<float>(dz / length));
    CPLevel* level = GetCurrentLevel();
    CPRayQuery query;
    query.origin = origin;
    query.direction = unit;
    // Three large components can give a length beyond FLT_MAX, so it is capped before the cast.
    query.length = static_cast<float>(std::min(length, static_cast<double>(FLT_MAX)));
    const bool hit = level != nullptr && level->CrossRayExceptPlayer(query);
    PushBool(L, hit);
    // query.length is read again after the query, so a hit scales the unit vector by the length
    // the query then holds. A miss gives the bare direction: (0, 0, -4) comes back as (0, 0, -1).
    PushVector(L, hit ? unit * query.length : unit);
    return 4;
}

int CrossInterfaceRay(lua_State* L)
{
    const float sx = ReadFloat(L, 1);
    const float sy = ReadFloat(L, 2);
    CPLevel* level = GetCurrentLevel();
    const CPCamera* camera = level != nullptr ? level->GetCamera() : nullptr;
    if (camera == nullptr)
        return PushInterfaceMiss(L);
    const CPPerspectiveCamera& view = camera->GetMainView();
    D3DXVECTOR3 direction;
    if (!InterfaceRay(view, sx, sy, direction))
        return PushInterfaceMiss(L);
    const D3DXVECTOR3 eye = view.GetEye();
    CPRayQuery query;
    query.origin = eye;
    query.direction = direction;
    query.length = kInterfaceRayLength;
    const bool hit = level->CrossRay(query);
    PushBool(L, hit);
    PushObject(L, query.hitScriptOwner.Get());
    // The point is where the ray meets the ground plane z = 0, not where it hit the object, so it
    // is worked out for a miss as well.
    PushNumber(L, GroundCoordinate(eye.x, direction.x, eye.z, direction.z));
    PushNumber(L, GroundCoordinate(eye.y, direction.y, eye.z, direction.z));
    PushNumber(L, 0.0);
    return 5;
}

} // namespace script
