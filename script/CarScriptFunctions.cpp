/*
 * Answers script questions about cars and applies script commands to them: controls, impulses,
 * locks, lights and timers. A function takes its car either from an argument or from the current
 * level's camera target, and returns the number of results it has pushed. Cars are held by
 * reference for the length of a call, so one dropped elsewhere meanwhile can still be used.
 * Directions go through one normalising helper that turns degenerate input into the zero vector.
 */
#include "script/CarScriptFunctions.h"

#include "car/PCar.h"
#include "car/PVehicle.h"
#include "career/PGameState.h"
#include "core/GeometryHelpers.h"
#include "core/Globals.h"
#include "level/PCamera.h"
#include "level/PLevel.h"
#include "platform/physics/PhysicsKitRigidBody.h"
#include "script/CarDisplayNames.h"
#include "script/ScriptBinding.h"
#include "world/KitConversions.h"
#include "world/PPhysicData.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace script
{

namespace
{

constexpr float kBonusTime = 4.0f;
// Jump: the largest change of speed an impulse may give, metres per second.
constexpr double kMaxJumpSpeed = 50.0;
constexpr float kStopFactor = -4.0f;
// CheckIntersection: the push back (6 x 12) and the speed below which a car
// counts as at rest.
constexpr float kPushBack = -72.0f;
// The square of 0.001, so the test needs no square root.
constexpr float kRestSquaredSpeed = 1e-6f;
// Counts list positions, not cars: an empty entry among the first five uses up a place.
constexpr std::size_t kSideCars = 5;
// ThrowPlayer: the lift per unit of mass of a "zil_130_" and of other cars.
constexpr float kHeavyLift = 31.25f;
constexpr float kLift = 62.5f;
// The model name as the cars carry it, with the trailing underscore that the display name lacks.
constexpr const char* kHeavyModel = "zil_130_";
// IsPlayerMoveForward: a quarter and a half turn, as the car's test adds them.
constexpr float kQuarterTurn = 1.5707964f;
constexpr float kHalfTurn = 3.1415927f;

CPRefPtrT<CPVehicle> ReadCar(lua_State* L, int index)
{
    return ReadObject<CPVehicle>(L, index);
}

// The player car of the current level, held for the call, or empty.
CPRefPtrT<CPVehicle> PlayerCar()
{
    const CPLevel* level = GetCurrentLevel();
    return level != nullptr ? level->GetCameraTarget() : nullptr;
}

// The vector of unit length along v; zero for a vector of no finite length.
D3DXVECTOR3 Normalised(const D3DXVECTOR3& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Written as a negated comparison so that NaN fails it too. Components near 1e20 overflow a
    // float when squared, and the infinite length then yields zero.
    if (!(length > 0.0f) || !std::isfinite(length))
        return {0.0f, 0.0f, 0.0f};
    return v / length;
}

// (0, -1, 0) turned by the car's rotation, of unit length (or zero).
D3DXVECTOR3 Forward(const CPGameObject& car)
{
    D3DXMATRIX matrix;
    D3DXMatrixRotationQuaternion(&matrix, &car.GetRotation());
    const D3DXVECTOR3 axis(0.0f, -1.0f, 0.0f);
    D3DXVECTOR3 turned;
    // Transforming as a normal leaves translation out; normalising afterwards evens out rounding
    // and a quaternion that is not of unit length.
    D3DXVec3TransformNormal(&turned, &axis, &matrix);
    return Normalised(turned);
}

float MassOf(const CPGameObject& object)
{
    // Missing physics data reads as mass 0, which makes the impulse of ThrowPlayer zero.
    const CPPhysicData* data = object.GetPhysicData();
    return data != nullptr ? data->GetShape().mass : 0.0f;
}

bool HasFlag(const CPVehicle& car, std::int32_t flag)
{
    return (car.GetFlags() & flag) != 0;
}

bool IsWrecked(const CPVehicle& car)
{
    // Goes by the damage value, whereas IsDead reads the car's own flag, so the two answers can
    // differ.
    return car.GetDamage() >= CPVehicle::kWreckDamage;
}

int PushVector(lua_State* L, const D3DXVECTOR3& v)
{
    PushNumber(L, v.x);
    PushNumber(L, v.y);
    PushNumber(L, v.z);
    return 3;
}

// A dark-side car within the circle is pushed back against its motion.
void PushBackInside(CPVehicle& car, float x, float y, float radius)
{
    const D3DXVECTOR3& position = car.GetPosition();
    // The negated comparison also turns away a NaN distance. Height is ignored, so a car far above
    // the circle still counts as inside.
    if (!HasFlag(car, CPVehicle::kDarkSide) ||
        !(std::hypot(position.x - x, position.y - y) <= radius))
        return;
    const D3DXVECTOR3 velocity = car.GetVelocity();
    const float squared =
        velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z;
    // Near rest the direction would be mostly noise, so the impulse becomes zero. Otherwise its
    // size is 72 whatever the speed: a velocity of (3, 4, 0) has the unit vector (0.6, 0.8, 0) and
    // gives (-43.2, -57.6, 0).
    const D3DXVECTOR3 unit =
        squared < kRestSquaredSpeed ? D3DXVECTOR3(0.0f, 0.0f, 0.0f) : Normalised(velocity);
    car.ApplyImpulse(position, unit * kPushBack);
}

} // namespace

int GetPlayerSpeed(lua_State* L)
{
    const CPLevel* level = GetCurrentLevel();
    PushNumber(L, level != nullptr ? level->GetCarSpeed() : 0.0f);
    return 1;
}

int GetPlayerPosition(lua_State* L)
{
    const CPRefPtrT<CPVehicle> car = PlayerCar();
    return PushVector(L, car.IsSet() ? car->GetPosition() : D3DXVECTOR3(0.0f, 0.0f, 0.0f));
}

int GetPlayerDirection(lua_State* L)
{
    const CPRefPtrT<CPVehicle> car = PlayerCar();
    // Without the car there are no results, which a script reads as nil, unlike the zero vector of
    // GetPlayerPosition.
    return car.IsSet() ? PushVector(L, Forward(*car)) : 0;
}

int GetPlayerMass(lua_State* L)
{
    // Any argument, even nil, rules out the player car: a value that is no car gives 0 rather than
    // the player's mass. Only a call with neither argument nor level pushes nothing.
    CPRefPtrT<CPVehicle> car;
    if (lua_gettop(L) >= 1)
        car = ReadCar(L, 1);
    else if (GetCurrentLevel() != nullptr)
        car = PlayerCar();
    else
        return 0;
    PushNumber(L, car.IsSet() ? MassOf(*car) : 0.0f);
    return 1;
}

int GetPlayerSlide(lua_State* L)
{
    PushNumber(L, 1.0);
    return 1;
}

int GetPlayerDamage(lua_State* L)
{
    const CPRefPtrT<CPVehicle> car = PlayerCar();
    if (!car.IsSet())
        return 0;
    PushNumber(L, car->GetDamage());
    return 1;
}

int GetNitro(lua_State* L)
{
    const CPRefPtrT<CPVehicle> car = PlayerCar();
    // Nitro belongs to the car model, reached through the vehicle; a vehicle without a model gives
    // no result.
    const CPRefPtrT<CPCar> model = car.IsSet() ? car->GetCar() : nullptr;
    if (!model.IsSet())
        return 0;
    PushNumber(L, model->GetNitroReserve());
    return 1;
}

int IsNitro(lua_State* L)
{
    const CPRefPtrT<CPVehicle> car = PlayerCar();
    const CPRefPtrT<CPCar> model = car.IsSet() ? car->GetCar() : nullptr;
    if (!model.IsSet())
        return 0;
    PushBool(L, model->GetNitroReserve() > 0.0f && model->GetNitroAmount() > 0.0f);
    return 1;
}

int IsDead(lua_State* L)
{
    const CPRefPtrT<CPVehicle> car = PlayerCar();
    PushBool(L, !car.IsSet() || car->IsDead());
    return 1;
}

int IsPlayerDead(lua_State* L)
{
    // The argument count picks the branch, not the outcome of ReadString, so a name that cannot be
    // read still asks about the opponents.
    const bool named = lua_gettop(L) >= 1;
    std::string name;
    ReadString(L, 1, name);
    const CPLevel* level = GetCurrentLevel();
    if (level == nullptr)
        return 0;
    bool dead = false;
    if (!named)
    {
        const CPRefPtrT<CPVehicle> car = PlayerCar();
        dead = car.IsSet() && IsWrecked(*car);
    }
    else
    {
        // Opponents carry model names, so the display name is translated first: "zil_130" is
        // compared as "zil_130_". One wrecked car of that model is enough.
        const std::string model = CarModelName(name);
        for (const CPRefPtrT<CPVehicle>& car : level->GetOpponents())
        {
            if (car.IsSet() && car->GetCarName() == model && IsWrecked(*car))
                dead = true;
        }
    }
    PushBool(L, dead);
    return 1;
}

int IsInGloom(lua_State* L)
{
    const CPRefPtrT<CPVehicle> car = ReadCar(L, 1);
    PushBool(L, car.IsSet() && car->IsInGloom());
    return 1;
}

int IsDamageMsg(lua_State* L)
{
    const CPLevel* level = GetCurrentLevel();
    // The player's own car is asked from the level separately; it need not be the camera target
    // that PlayerCar gives.
    const CPRefPtrT<CPVehicle> own = level != nullptr ? level->GetPlayerCar() : nullptr;
    PushBool(L, level != nullptr &&
                    (level->IsRaceOver() || (own.IsSet() && own->IsDefeatMessageSent())));
    return 1;
}

int IsPlayerMoveForward(lua_State* L)
{
    const CPLevel* level = GetCurrentLevel();
    const CPRefPtrT<CPVehicle> car = PlayerCar();
    const CPCamera* camera = level != nullptr ? level->GetCamera() : nullptr;
    if (!car.IsSet() || camera == nullptr)
        return 0;
    const CPPerspectiveCamera& view = camera->GetMainView();
    const D3DXVECTOR3 motion = Normalised(car->GetVelocity());
    const D3DXVECTOR3 look = Normalised(view.GetTarget() - view.GetEye());
    // Rounding can push the dot product of two unit vectors slightly past 1, outside the domain of
    // acos, hence the helper.
    const auto angle = static_cast<float>(SafeAcos(D3DXVec3Dot(&motion, &look)));
    // For a car at rest the dot product is 0 and the angle a quarter turn; the sum then equals the
    // half turn, which still passes because only a greater sum fails. At 120 degrees 2.09 + 1.57 =
    // 3.66 exceeds 3.14 and the answer is false.
    PushBool(L, !(angle + kQuarterTurn > kHalfTurn));
    return 1;
}

int IsPlayerMovingBackwards(lua_State* L)
{
    const CPLevel* level = GetCurrentLevel();
    if (level == nullptr)
        return 0;
    PushBool(L, level->IsPlayerMovingBackwards());
    return 1;
}

int ActivateAbilities(lua_State* L)
{
    const CPRefPtrT<CPVehicle> car = PlayerCar();
    if (!car.IsSet())
        return 0;
    const CPGameState* state = GetGameState();
    // The order matters to scripts: the car's own counter is the first result, the game state's
    // count the second.
    PushNumber(L, car->GetAbilityCount());
    PushNumber(L, state != nullptr ? state->GetAbilityCount() : 0);
    return 2;
}

int SetCarParams(lua_State* L)
{
    const CPRefPtrT<CPVehicle> car = ReadCar(L, 1);
    const float throttle = ReadFloat(L, 2);
    const float steering = ReadFloat(L, 3);
    if (car.IsSet())
        car->SetControls(throttle, steering);
    return 0;
}

int PlayerNitro(lua_State* L)
{
    const float strength = ReadFloat(L, 1);
    const CPLevel* level = GetCurrentLevel();
    const CPRefPtrT<CPVehicle> car = PlayerCar();
    // PlayerCar yields a car only when there is a level, so level is not null once the first test
    // has passed.
    if (car.IsSet() && !level->IsRaceOver())
        car->SetNitro(strength);
    return 0;
}

int PlayerApplyImpulse(lua_State* L)
{
    // With six arguments the impulse starts at the fourth. With three, the same numbers fill both
    // vectors and point goes unused.
    const bool withPoint = lua_gettop(L) >= 4;
    const int first = withPoint ? 4 : 1;
    const D3DXVECTOR3 point(ReadFloat(L, 1), ReadFloat(L, 2), ReadFloat(L, 3));
    const D3DXVECTOR3 impulse(ReadFloat(L, first), ReadFloat(L, first + 1),
                              ReadFloat(L, first + 2));
    const CPRefPtrT<CPVehicle> car = PlayerCar();
    if (car.IsSet())
        car->ApplyImpulse(withPoint ? point : car->GetPosition(), impulse);
    return 0;
}

int ApplyImpulse(lua_State* L)
{
    const CPRefPtrT<CPVehicle> car = ReadCar(L, 1);
    const D3DXVECTOR3 impulse(ReadFloat(L, 2), ReadFloat(L, 3), ReadFloat(L, 4));
    if (car.IsSet())
        car->ApplyImpulse(car->GetPosition(), impulse);
    return 0;
}

int StopPlayerCar(lua_State*)
{
    const CPRefPtrT<CPVehicle> car = PlayerCar();
    // A velocity of (10, 0, 0) gives an impulse of (-40, 0, 0); the car's mass does not enter the
    // product.
    if (car.IsSet())
        car->ApplyImpulse(car->GetPosition(), car->GetVelocity() * kStopFactor);
    return 0;
}

int CheckIntersection(lua_State* L)
{
    const float x = ReadFloat(L, 1);
    const float y = ReadFloat(L, 2);
    // The radius is the fourth argument; the third, z, is not read.
    const float radius = ReadFloat(L, 4);
    const CPLevel* level = GetCurrentLevel();
    if (level == nullptr)
        return 0;
    if (const CPRefPtrT<CPVehicle> player = PlayerCar(); player.IsSet())
        PushBackInside(*player, x, y, radius);
    // A copy: a push may run engine code that changes the level's list.
    const std::vector<CPRefPtrT<CPVehicle>> opponents = level->GetOpponents();
    for (std::size_t i = 0; i < opponents.size() && i < kSideCars; ++i)
    {
        if (opponents[i].IsSet())
            PushBackInside(*opponents[i], x, y, radius);
    }
    return 0;
}

int ThrowPlayer(lua_State* L)
{
    const CPRefPtrT<CPVehicle> car = ReadCar(L, 1);
    if (!car.IsSet() || !HasFlag(*car, CPVehicle::kLightSide))
        return 0;
    const D3DXVECTOR3 forward = Forward(*car);
    const float mass = MassOf(*car);
    const bool heavy = car->GetCarName() == kHeavyModel;
    // Stepping back along the forward axis puts the lift off centre, so it turns the car as well
    // as raising it. The heavy model is hit twice as far back.
    const D3DXVECTOR3 point = car->GetPosition() - forward * (heavy ? 2.0f : 1.0f);
    // Scaling by mass gives light and heavy bodies the same lift per unit: a mass of 2 gets 125,
    // or 62.5 for the heavy model.
    car->ApplyImpulse(point, D3DXVECTOR3(0.0f, 0.0f, mass * (heavy ? kHeavyLift : kLift)));
    return 0;
}

// The impulse is bounded to the one that changes the body's speed by
// kMaxJumpSpeed.
int Jump(lua_State* L)
{
    // Accepts any game object, not just vehicles, and works on its rigid body directly.
    const CPRefPtrT<CPGameObject> object = ReadObject<CPGameObject>(L, 1);
    const D3DXVECTOR3 impulse(ReadFloat(L, 2), ReadFloat(L, 3), ReadFloat(L, 4));
    const CPPhysicData* data = object.IsSet() ? object->GetPhysicData() : nullptr;
    PhysicsKitRigidBody* body = data != nullptr ? data->GetRigidBody() : nullptr;
    if (body == nullptr)
        return 0;
    // A mass of 1000 allows an impulse of 50000. A negative mass counts as 0, which reduces the
    // impulse to nothing.
    const double largest = std::max(0.0, static_cast<double>(body->GetMass())) * kMaxJumpSpeed;
    const double length = std::hypot(static_cast<double>(impulse.x), static_cast<double>(impulse.y),
                                     static_cast<double>(impulse.z));
    // Against a limit of 50000, an impulse of length 100000 is halved and keeps its direction. The
    // limit is at least 0, so a length above it is never a zero divisor.
    const float scale = length > largest ? static_cast<float>(largest / length) : 1.0f;
    body->ApplyImpulse(ToKit(impulse * scale), ToKit(object->GetPosition()));
    return 0;
}

int LockPlayer(lua_State* L)
{
    const bool locked = ReadBool(L, 1);
    if (const CPRefPtrT<CPVehicle> car = PlayerCar(); car.IsSet())
        car->SetLocked(locked);
    return 0;
}

int LockPlayers(lua_State* L)
{
    const bool locked = ReadBool(L, 1);
    const CPLevel* level = GetCurrentLevel();
    if (level == nullptr)
        return 0;
    if (const CPRefPtrT<CPVehicle> car = PlayerCar(); car.IsSet())
        car->SetLocked(locked);
    // Copied as in CheckIntersection, so that the loop does not depend on the level's list staying
    // unchanged.
    const std::vector<CPRefPtrT<CPVehicle>> opponents = level->GetOpponents();
    for (const CPRefPtrT<CPVehicle>& car : opponents)
    {
        if (car.IsSet())
            car->SetLocked(locked);
    }
    return 0;
}

int SetBrake(lua_State* L)
{
    const CPRefPtrT<CPVehicle> car = ReadCar(L, 1);
    const bool on = ReadBool(L, 2);
    if (car.IsSet())
        car->SetBrakeLights(on);
    return 0;
}

int Spawn(lua_State* L)
{
    if (const CPRefPtrT<CPVehicle> car = ReadCar(L, 1); car.IsSet())
        car->Respawn(true);
    return 0;
}

int SetTimeBonus(lua_State* L)
{
    // The timer is set, not extended: a second call 3 seconds later passes 4 again, not 5.
    if (const CPRefPtrT<CPVehicle> car = ReadCar(L, 1); car.IsSet())
        car->SetBonusTimer(kBonusTime);
    return 0;
}

// Writes the car's counter only; the game state's count, the second result of ActivateAbilities,
// is not touched here.
int SetAbilitiesCount(lua_State* L)
{
    const std::int32_t count = ReadInt(L, 1);
    if (const CPRefPtrT<CPVehicle> car = PlayerCar(); car.IsSet())
        car->SetAbilityCount(count);
    return 0;
}

} // namespace script
