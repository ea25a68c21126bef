/*
 * Calls the car functions from script text and checks their effect on the vehicles, rigid bodies,
 * camera and tuning values of a loaded level. Tests that need a level load it first, hand C++
 * objects to the script as globals, run the call and read the outcome back from the engine side.
 * Impulses are judged by the change in the body's velocity, which should equal impulse / mass.
 * Calls without a level or with something that is no live car must give defaults or no results.
 * The last test feeds in extreme values and then runs frames to see that every car stays bounded.
 */
#include "Render/PRender.h"
#include "car/PCar.h"
#include "car/PVehicle.h"
#include "core/PScriptTask.h"
#include "level/PCamera.h"
#include "platform/physics/PhysicsKitRigidBody.h"
#include "tests/script/LevelScriptFixture.h"
#include "world/KitConversions.h"
#include "world/PPhysicData.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Texts = std::vector<std::string>;

// Calls that pass a car as "car".
const std::vector<std::string> kCarCalls = {
    "SetCarParams(car, 1, 0.5)",
    "ApplyImpulse(car, 0, 0, 500)",
    "ThrowPlayer(car)",
    "SetBrake(car, true)",
    "Spawn(car)",
    "SetTimeBonus(car)",
    "KillPlayer(car)",
    "Jump(car, 0, 0, 500)",
};

// The shortcuts here dereference the current level, its cars and their bodies unchecked, so a test
// must call LoadLevel before using them.
class CarScriptFunctionsTest : public LevelScriptTest
{
protected:
    // The frame time is global; setting it here makes the steps of a test match the script
    // runner's frame.
    CarScriptFunctionsTest() { g_FrameTime = ScriptRunner::kFrameTime; }

    // This is the car the camera follows, which is the one the player functions of the script
    // read. The level's own player car has a separate accessor.
    CPVehicle& Player() const { return *g_CurrentLevel->GetCameraTarget(); }
    // at() throws for an index beyond the opponents, so a level with too few cars fails visibly.
    CPVehicle& Opponent(std::size_t index) const
    {
        return *g_CurrentLevel->GetOpponents().at(index);
    }
    // Needs a car that still has its body; KillPlayer removes it, so the body must not be read
    // after that call.
    static PhysicsKitRigidBody& BodyOf(const CPGameObject& object)
    {
        return *object.GetPhysicData()->GetRigidBody();
    }
    // Taken from the body rather than from the vehicle: an impulse shows here at once, while the
    // car model picks up motion in a physics step.
    static D3DXVECTOR3 VelocityOf(const CPGameObject& object)
    {
        return FromKit(BodyOf(object).GetVelocity());
    }
    // Angular momentum is enough for the tests, which compare it for equality or look at the sign
    // of its change.
    static D3DXVECTOR3 SpinOf(const CPGameObject& object)
    {
        return FromKit(BodyOf(object).GetAngularMomentum());
    }
    // Gives the car's body a velocity and runs a physics step, so that its
    // car model reads the motion.
    void Launch(CPVehicle& car, const D3DXVECTOR3& velocity)
    {
        // A failed assertion leaves this helper but not the calling test, so callers that depend
        // on the motion check it themselves.
        ASSERT_TRUE(BodyOf(car).SetVelocity(ToKit(velocity)));
        world.Update();
    }
    // The size check does not stop the caller, so a test that indexes the values has to assert the
    // size first.
    std::vector<double> Vector(const std::string& call)
    {
        std::vector<double> values = Numbers(call);
        EXPECT_EQ(values.size(), 3u) << call;
        return values;
    }
};

// A tolerance of 0 demands exactly equal components; it is used for bodies that a call must not
// touch at all.
void ExpectNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

float Length(const D3DXVECTOR3& v)
{
    return D3DXVec3Length(&v);
}

// Catches both infinity and NaN, in whichever component they turn up.
bool IsFinite(const D3DXVECTOR3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

TEST_F(CarScriptFunctionsTest, WithoutALevelQueriesGiveTheirDefaultsAndCommandsDoNothing)
{
    // Two kinds of answer without a level: this group returns default values, while the calls in
    // the loop below return no value at all.
    EXPECT_EQ(Results("GetPlayerSpeed()"), Texts({"0"}));
    EXPECT_EQ(Results("GetPlayerPosition()"), Texts({"0", "0", "0"}));
    EXPECT_EQ(Results("IsDead()"), Texts({"true"}));
    EXPECT_EQ(Results("IsDamageMsg()"), Texts({"false"}));
    EXPECT_EQ(Results("GetPlayerSlide()"), Texts({"1"}));
    // True means the car is not dead, so damaging nothing must not look like a kill to the script.
    EXPECT_EQ(Results("DamagePlayer(nil, 10)"), Texts({"true"}));
    EXPECT_EQ(Results("IsInGloom(nil)"), Texts({"false"}));
    // An explicit nil counts as an argument and gives 0, whereas GetPlayerMass() without arguments
    // asks for the player's car and returns nothing here.
    EXPECT_EQ(Results("GetPlayerMass(nil)"), Texts({"0"}));
    for (const char* call : {"GetPlayerDirection()",
                             "GetPlayerMass()",
                             "GetPlayerDamage()",
                             "GetNitro()",
                             "IsNitro()",
                             "IsPlayerDead()",
                             "IsPlayerDead('bmw_i745')",
                             "IsPlayerMoveForward()",
                             "IsPlayerMovingBackwards()",
                             "ActivateAbilities()",
                             "PlayerNitro(1)",
                             "PlayerApplyImpulse(1, 2, 3)",
                             "PlayerApplyImpulse(1, 2, 3, 4, 5, 6)",
                             "StopPlayerCar()",
                             "CheckIntersection(0, 0, 0, 100)",
                             "LockPlayer(true)",
                             "LockPlayers(true)",
                             "SetAbilitiesCount(3)",
                             "Pup()",
                             "Pdown()",
                             "Pleft()",
                             "Pright()"})
        EXPECT_EQ(ResultCount(call), 0) << call;
}

TEST_F(CarScriptFunctionsTest, PlayerQueriesReadTheFollowedCar)
{
    CPLevel& level = LoadLevel();
    CPVehicle& player = Player();
    // The reported speed is the value stored in the level, so the test can set it without moving
    // the car.
    level.SetCarSpeed(12.5f);
    player.SetPosition(3.0f, -4.0f, 1.5f);
    const float half = std::sqrt(0.5f);
    player.SetRotation(0.0f, 0.0f, half, half); // a quarter turn about z
    player.SetDamage(30.0f);
    EXPECT_EQ(Results("GetPlayerSpeed()"), Texts({"12.5"}));
    EXPECT_EQ(Results("GetPlayerPosition()"), Texts({"3", "-4", "1.5"}));
    // The car's forward is its own -y; a quarter turn about z carries (0, -1) to (1, 0), hence the
    // expected +x direction.
    const std::vector<double> direction = Vector("GetPlayerDirection()");
    ASSERT_EQ(direction.size(), 3u);
    EXPECT_NEAR(direction[0], 1.0, 1e-5);
    EXPECT_NEAR(direction[1], 0.0, 1e-5);
    EXPECT_NEAR(direction[2], 0.0, 1e-5);
    EXPECT_EQ(Results("GetPlayerDamage()"), Texts({"30"}));
    EXPECT_EQ(Results("IsDead(), IsPlayerDead()"), Texts({"false", "false"}));
    // Damage of 100 is already dead, while the 30 set before is not.
    player.SetDamage(100.0f);
    EXPECT_EQ(Results("IsPlayerDead()"), Texts({"true"}));

    // A mass of 0 would equal the default given for no car, so it is ruled out before the
    // comparison.
    const float mass = player.GetPhysicData()->GetShape().mass;
    ASSERT_GT(mass, 0.0f);
    EXPECT_EQ(Numbers("GetPlayerMass()"), std::vector<double>({mass}));
    runner.SetGlobalObject("car", &Opponent(0));
    EXPECT_EQ(Numbers("GetPlayerMass(car)"),
              std::vector<double>({Opponent(0).GetPhysicData()->GetShape().mass}));
}

TEST_F(CarScriptFunctionsTest, NitroAndAbilitiesOfThePlayerCar)
{
    LoadLevel();
    CPCar& model = *Player().GetCar();
    EXPECT_EQ(Numbers("GetNitro()"), std::vector<double>({CPCar::kFullNitroReserve}));
    EXPECT_EQ(Results("IsNitro()"), Texts({"false"}));
    // IsNitro needs both an amount in use and something left in the reserve: a full reserve alone
    // gives false, and so does an amount with the reserve at 0.
    Run("PlayerNitro(0.5)");
    EXPECT_FLOAT_EQ(model.GetNitroAmount(), 0.5f);
    EXPECT_EQ(Results("IsNitro()"), Texts({"true"}));
    model.SetNitroReserve(0.0f);
    EXPECT_EQ(Results("IsNitro()"), Texts({"false"}));

    // The two counts are separate. 3.9 is cut to 3 and comes back first; the 5 held by the state
    // comes second, untouched by the script's setting.
    state.SetAbilityCount(5);
    Run("SetAbilitiesCount(3.9)");
    EXPECT_EQ(Results("ActivateAbilities()"), Texts({"3", "5"}));
}

TEST_F(CarScriptFunctionsTest, IsPlayerDeadLooksForTheModelNameOfTheDisplayName)
{
    LoadLevel();
    CPVehicle& opponent = Opponent(0);
    // A car named "bmw" answers to 'bmw_i745' as well as to 'bmw'. 'audi_tt' and nil match no dead
    // car and give false.
    opponent.SetCarName("bmw");
    opponent.SetDamage(100.0f);
    EXPECT_EQ(Results("IsPlayerDead('bmw_i745')"), Texts({"true"}));
    EXPECT_EQ(Results("IsPlayerDead('bmw'), IsPlayerDead('audi_tt'), IsPlayerDead(nil)"),
              Texts({"true", "false", "false"}));
    // One point below the limit of 100 the same name gives false, so the answer depends on the
    // damage and not on the match alone.
    opponent.SetDamage(99.0f);
    EXPECT_EQ(Results("IsPlayerDead('bmw_i745')"), Texts({"false"}));
}

TEST_F(CarScriptFunctionsTest, PlayerApplyImpulseTakesThePointOnlyWithFourOrMoreArguments)
{
    LoadLevel();
    CPVehicle& player = Player();
    const float mass = BodyOf(player).GetMass();
    ASSERT_GT(mass, 0.0f);
    const D3DXVECTOR3 before = VelocityOf(player);
    const D3DXVECTOR3 spinBefore = SpinOf(player);
    // Three arguments are the impulse alone, applied at the centre of mass: the velocity changes
    // and the spin stays as it was.
    Run("PlayerApplyImpulse(0, 0, 200)");
    ExpectNear(VelocityOf(player) - before, D3DXVECTOR3(0.0f, 0.0f, 200.0f / mass));
    ExpectNear(SpinOf(player), spinBefore);

    const D3DXVECTOR3& p = player.GetPosition();
    runner.SetGlobalObject("car", &player);
    // With six arguments the point comes first. It lies 1 to the +x side, so the lever (1, 0, 0)
    // crossed with (0, 0, 200) gives a turning impulse of (0, -200, 0).
    Run("local x, y, z = GetPosition(car) PlayerApplyImpulse(x + 1, y, z, 0, 0, 200)");
    // Measured from the very first velocity: two pushes of 200 add up to 400, with no physics step
    // between them to add gravity or damping.
    ExpectNear(VelocityOf(player) - before, D3DXVECTOR3(0.0f, 0.0f, 400.0f / mass));
    // An upward push at +x turns the car about -y.
    EXPECT_LT(SpinOf(player).y - spinBefore.y, -1.0f) << p.x;
}

TEST_F(CarScriptFunctionsTest, ImpulsesAndStopsMoveTheCarsBody)
{
    LoadLevel();
    CPVehicle& opponent = Opponent(0);
    const float mass = BodyOf(opponent).GetMass();
    runner.SetGlobalObject("car", &opponent);
    D3DXVECTOR3 before = VelocityOf(opponent);
    Run("ApplyImpulse(car, 100, 0, 0)");
    ExpectNear(VelocityOf(opponent) - before, D3DXVECTOR3(100.0f / mass, 0.0f, 0.0f));
    // Read afresh because the previous impulse has already changed the body; each difference must
    // cover one call.
    before = VelocityOf(opponent);
    Run("Jump(car, 0, 0, 50)");
    ExpectNear(VelocityOf(opponent) - before, D3DXVECTOR3(0.0f, 0.0f, 50.0f / mass));

    CPVehicle& player = Player();
    // StopPlayerCar works from the vehicle's velocity, which is 0 until a physics step has run, so
    // the player has to be launched and not just given a speed.
    Launch(player, {2.0f, 0.0f, 0.0f});
    const D3DXVECTOR3 moving = player.GetVelocity();
    // At rest the expected change would be zero and the comparison below would prove nothing.
    ASSERT_GT(Length(moving), 0.5f);
    before = VelocityOf(player);
    Run("StopPlayerCar()");
    // The impulse is -4 times the velocity, so about 2 m/s gives -8 and a change of -8 / mass. For
    // a mass above 4, one call slows the car without halting it.
    ExpectNear(VelocityOf(player) - before, moving * (-4.0f / BodyOf(player).GetMass()));
}

TEST_F(CarScriptFunctionsTest, CheckIntersectionPushesBackOnlyDarkSideCarsInsideTheCircle)
{
    LoadLevel();
    CPVehicle& player = Player();
    CPVehicle& dark = Opponent(0);
    CPVehicle& light = Opponent(1);
    // The player is dark too, so the call at its own position really selects it and reaches the
    // case of a car without a direction of motion.
    player.SetFlags(CPVehicle::kDarkSide | CPVehicle::kPlayerOwnCar);
    dark.SetFlags(CPVehicle::kDarkSide);
    light.SetFlags(CPVehicle::kLightSide);

    // A dark car at rest is pushed by nothing, and no NaN comes of it.
    const D3DXVECTOR3& p = player.GetPosition();
    const D3DXVECTOR3 resting = VelocityOf(player);
    ASSERT_LT(Length(player.GetVelocity()), 1e-3f);
    Run("CheckIntersection(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", 0, 1)");
    EXPECT_TRUE(IsFinite(VelocityOf(player)));
    ExpectNear(VelocityOf(player), resting, 0.0f);

    // Every launch steps the whole world, so the first car moves on during the second launch.
    // Velocities and positions are therefore read after the loop.
    for (CPVehicle* car : {&dark, &light})
        Launch(*car, {3.0f, 0.0f, 0.0f});
    const D3DXVECTOR3 motion = dark.GetVelocity();
    const D3DXVECTOR3 unit = motion / Length(motion);
    const D3DXVECTOR3 darkBefore = VelocityOf(dark);
    const D3DXVECTOR3 lightBefore = VelocityOf(light);
    const D3DXVECTOR3 centre = (dark.GetPosition() + light.GetPosition()) * 0.5f;
    const D3DXVECTOR3 span = dark.GetPosition() - light.GetPosition();
    // Each car is half the span from the centre, so a radius of the full span holds both, and just
    // their side decides who is pushed.
    const float radius = Length(span);
    // The third argument is 999, far above the cars, and the dark car is still pushed: height
    // plays no part in the test for the circle.
    Run("CheckIntersection(" + std::to_string(centre.x) + ", " + std::to_string(centre.y) +
        ", 999, " + std::to_string(radius) + ")");
    // The push has a fixed size of 72 against the direction of motion, whatever the speed;
    // dividing by the mass gives the velocity change.
    ExpectNear(VelocityOf(dark) - darkBefore, unit * (-72.0f / BodyOf(dark).GetMass()));
    ExpectNear(VelocityOf(light), lightBefore, 0.0f);
}

TEST_F(CarScriptFunctionsTest, ThrowPlayerLiftsOnlyLightSideCars)
{
    LoadLevel();
    CPVehicle& light = Opponent(0);
    CPVehicle& dark = Opponent(1);
    light.SetFlags(CPVehicle::kLightSide);
    dark.SetFlags(CPVehicle::kDarkSide);
    // The impulse is built from the mass in the shape, but the body's own mass divides it. Where
    // the two agree, the car gains 62.5 upwards.
    const float mass = light.GetPhysicData()->GetShape().mass;
    const D3DXVECTOR3 lightBefore = VelocityOf(light);
    const D3DXVECTOR3 darkBefore = VelocityOf(dark);
    runner.SetGlobalObject("light", &light);
    runner.SetGlobalObject("dark", &dark);
    Run("ThrowPlayer(light) ThrowPlayer(dark)");
    EXPECT_NEAR(VelocityOf(light).z - lightBefore.z, mass * 62.5f / BodyOf(light).GetMass(), 1e-3f);
    // Being a live car is not enough: the dark one must keep its velocity exactly.
    ExpectNear(VelocityOf(dark), darkBefore, 0.0f);

    // A rotation of no length still gives a finite push.
    light.SetRotation(0.0f, 0.0f, 0.0f, 0.0f);
    Run("ThrowPlayer(light)");
    EXPECT_TRUE(IsFinite(VelocityOf(light)));
    EXPECT_TRUE(IsFinite(SpinOf(light)));
}

TEST_F(CarScriptFunctionsTest, ACarAtRestGivesDefinedDirections)
{
    LoadLevel();
    // Establishes the case under test: with no motion there is no direction to normalise.
    ASSERT_LT(Length(Player().GetVelocity()), 1e-3f);
    // A car at rest counts as moving forward, so a script does not see a stopped player as
    // reversing.
    EXPECT_EQ(Results("IsPlayerMoveForward()"), Texts({"true"}));
    // A quaternion of zeros has no length to divide by; the direction must still come out as
    // finite numbers.
    Player().SetRotation(0.0f, 0.0f, 0.0f, 0.0f);
    for (double value : Vector("GetPlayerDirection()"))
        EXPECT_TRUE(std::isfinite(value));
    Run("StopPlayerCar()");
    EXPECT_TRUE(IsFinite(VelocityOf(Player())));
}

TEST_F(CarScriptFunctionsTest, IsPlayerMoveForwardComparesTheMotionWithTheCameraView)
{
    LoadLevel();
    CPPerspectiveCamera& view = g_CurrentLevel->GetCamera()->GetMainView();
    // Eye and target share their height, so the view runs exactly along +x, the direction the car
    // is launched in.
    view.SetEye({0.0f, 0.0f, 5.0f});
    view.SetTarget({10.0f, 0.0f, 5.0f});
    Launch(Player(), {5.0f, 0.0f, 0.0f});
    EXPECT_EQ(Results("IsPlayerMoveForward()"), Texts({"true"}));
    // The view alone is turned round. The car keeps its motion, so the changed answer comes from
    // the camera.
    view.SetTarget({-10.0f, 0.0f, 5.0f});
    EXPECT_EQ(Results("IsPlayerMoveForward()"), Texts({"false"}));
}

TEST_F(CarScriptFunctionsTest, LocksBrakesRespawnsAndBonuses)
{
    LoadLevel();
    // Covers the player and every opponent, whereas LockPlayer below changes the followed car
    // alone and leaves the opponents locked.
    Run("LockPlayers(true)");
    EXPECT_TRUE(Player().IsLocked());
    for (const CPRefPtrT<CPVehicle>& car : g_CurrentLevel->GetOpponents())
        EXPECT_TRUE(car->IsLocked());
    Run("LockPlayer(false)");
    EXPECT_FALSE(Player().IsLocked());
    EXPECT_TRUE(Opponent(0).IsLocked());

    runner.SetGlobalObject("car", &Player());
    Run("SetCarParams(car, 1, 0.25)");
    EXPECT_FLOAT_EQ(Player().GetThrottle(), 1.0f);
    EXPECT_FLOAT_EQ(Player().GetSteering(), 0.25f);
    Run("SetBrake(car, true)");
    EXPECT_TRUE(Player().GetCar()->IsBraking());
    Run("SetTimeBonus(car)");
    EXPECT_FLOAT_EQ(Player().GetBonusTimer(), 4.0f);
    // The visible result checked here is the cooldown, which a respawn sets to its full length.
    Run("Spawn(car)");
    EXPECT_FLOAT_EQ(Player().GetRespawnCooldown(), CPVehicle::kRespawnCooldown);
}

TEST_F(CarScriptFunctionsTest, DamagePlayerLowersHealthAndReportsTheDeathOnce)
{
    LoadLevel();
    CPScriptTask main;
    CPScriptTask gamemenu;
    main.Begin();
    gamemenu.Begin();
    // The dispatcher is given pointers to these two local tasks, so both have to be unregistered
    // before the function ends.
    runner.Dispatcher().RegisterName("main", &main);
    runner.Dispatcher().AddToCategory("main", &main);
    runner.Dispatcher().RegisterName("gamemenu", &gamemenu);
    // Damage from a script is multiplied by this coefficient: passing 5 takes 10 from the health.
    // The calls divide by it to state the loss they want.
    state.SetDifficultyCoefficient(3, 2.0f);
    const float coefficient = 2.0f;
    CPVehicle& car = Opponent(0);
    car.SetHealth(25.0f);
    runner.SetGlobalObject("car", &car);
    // Draining empties the task's queue, so each check sees just the commands sent since the one
    // before.
    const auto commands = [](CPScriptTask& task)
    {
        Texts names;
        while (task.SetNextCommand())
            names.push_back(task.GetCurrentCommand()->GetName());
        return names;
    };

    EXPECT_EQ(Results("DamagePlayer(car, " + std::to_string(10.0f / coefficient) + ")"),
              Texts({"true"}));
    // 25 - 10 leaves 15: the car lives, so the call returns true and a critical warning goes to
    // main.
    EXPECT_NEAR(car.GetHealth(), 15.0f, 1e-4f);
    EXPECT_EQ(commands(main), Texts({"say_critical"}));
    EXPECT_EQ(commands(gamemenu), Texts({"update_game_interface"}));

    EXPECT_EQ(Results("DamagePlayer(car, " + std::to_string(20.0f / coefficient) + ")"),
              Texts({"false"}));
    // 15 - 20 would be -5, but health stops at 0. Reaching it returns false and sends player_dead.
    EXPECT_EQ(car.GetHealth(), 0.0f);
    EXPECT_EQ(commands(main), Texts({"player_dead"}));
    EXPECT_EQ(commands(gamemenu), Texts({"update_game_interface"}));

    // A car that is already dead sends no second player_dead, though the interface is still
    // refreshed. 1e300 also lies far beyond a float, so the conversion is tested too.
    EXPECT_EQ(Results("DamagePlayer(car, 1e300)"), Texts({"false"}));
    EXPECT_EQ(commands(main), Texts());
    EXPECT_EQ(commands(gamemenu), Texts({"update_game_interface"}));
    // Negative damage raises the health again, and even this amount must leave a finite number.
    EXPECT_EQ(Results("DamagePlayer(car, -1e300)"), Texts({"true"}));
    EXPECT_TRUE(std::isfinite(car.GetHealth()));
    // Done while both tasks still exist; the dispatcher would otherwise keep pointers to destroyed
    // objects.
    runner.Dispatcher().Unregister(&main);
    runner.Dispatcher().Unregister(&gamemenu);
}

TEST_F(CarScriptFunctionsTest, KillPlayerHidesTheCarAndTakesItOutOfThePhysicsWorld)
{
    LoadLevel();
    CPVehicle& car = Opponent(0);
    // Asserted first, so that the later false shows a removal and not a car that was never
    // registered.
    ASSERT_TRUE(world.IsRegistered(&car));
    runner.SetGlobalObject("car", &car);
    Run("KillPlayer(car)");
    EXPECT_FALSE(car.IsVisible());
    EXPECT_FALSE(car.IsPickable());
    EXPECT_FALSE(world.IsRegistered(&car));
    EXPECT_FALSE(car.GetPhysicData()->IsActive());
    EXPECT_FALSE(car.GetPhysicData()->HasBody());
    // The car is still a live object but has no body now. Killing it again or pushing it has to
    // pass without reaching for one.
    Run("KillPlayer(car) ApplyImpulse(car, 1, 2, 3) Jump(car, 1, 2, 3) ThrowPlayer(car)");
}

TEST_F(CarScriptFunctionsTest, ObjectsThatAreNoLiveCarAreRefused)
{
    LoadLevel();
    CPVehicle& player = Player();
    // The script global outlives this object, so the functions must recognise an ended car behind
    // a value that once was valid.
    auto ended = std::make_unique<CPVehicle>();
    runner.SetGlobalObject("ended", ended.get());
    ended.reset();
    // A live game object that is no vehicle: being alive must not be enough to pass as a car.
    CPGameObject plain("plain");
    runner.SetGlobalObject("plain", &plain);
    // Light-side cars are the ones ThrowPlayer lifts, so a refused call that fell back to the
    // player would show in its velocity.
    player.SetFlags(CPVehicle::kLightSide);
    const D3DXVECTOR3 velocity = VelocityOf(player);
    for (const char* car : {"nil", "ended", "plain", "12", "'car'", "{}"})
    {
        for (std::string call : kCarCalls)
        {
            // The search is case-sensitive, so in "SetCarParams(car, 1, 0.5)" it skips "Car" in
            // the name and replaces the argument. The loop copies each call because of this edit.
            call.replace(call.find("car"), 3, car);
            EXPECT_EQ(ResultCount(call), 0) << call;
        }
        const std::string with(car);
        EXPECT_EQ(Results("DamagePlayer(" + with + ", 50)"), Texts({"true"})) << car;
        EXPECT_EQ(Results("IsInGloom(" + with + ")"), Texts({"false"})) << car;
        EXPECT_EQ(Results("GetPlayerMass(" + with + ")"), Texts({"0"})) << car;
    }
    // The player was never passed, so any change in these values would mean that a refused call
    // had acted on it instead.
    EXPECT_TRUE(player.IsVisible());
    EXPECT_FLOAT_EQ(player.GetThrottle(), 0.0f);
    EXPECT_EQ(VelocityOf(player), velocity);
    EXPECT_EQ(player.GetHealth(), CPVehicle::kFullHealth);
}

TEST_F(CarScriptFunctionsTest, TuningIndexStaysWithinItsRange)
{
    LoadLevel();
    CPRender& render = *g_Render;
    render.SetTuningParameterIndex(0);
    // Pup lowers the index and Pdown raises it, each stopping at its end of 0..18; from 18, two
    // Pup calls give 16.
    Run("Pup()");
    EXPECT_EQ(render.GetTuningParameterIndex(), 0);
    render.SetTuningParameterIndex(18);
    Run("Pdown()");
    EXPECT_EQ(render.GetTuningParameterIndex(), 18);
    Run("Pup() Pup()");
    EXPECT_EQ(render.GetTuningParameterIndex(), 16);
    // An index set outside the range is pulled to the nearest end by the next key: 40 goes to 18,
    // and -7 to 0.
    render.SetTuningParameterIndex(40);
    Run("Pdown()");
    EXPECT_EQ(render.GetTuningParameterIndex(), 18);
    render.SetTuningParameterIndex(-7);
    Run("Pup()");
    EXPECT_EQ(render.GetTuningParameterIndex(), 0);
}

TEST_F(CarScriptFunctionsTest, TuningStepsTheSelectedParameter)
{
    LoadLevel();
    CPRender& render = *g_Render;
    // A reference to the car's live description, so later reads see each tuning step; the copy
    // beside it keeps the starting values.
    const CPCarDescription& description = Player().GetCar()->GetDescription();
    const CPCarDescription original = description;

    render.SetTuningParameterIndex(8);
    Run("Pleft()");
    EXPECT_FLOAT_EQ(description.damping, original.damping - 10.0f);
    Run("Pright()");
    EXPECT_FLOAT_EQ(description.damping, original.damping);

    struct Case
    {
        int index;
        // A pointer to member lets one loop read a different field for each index.
        float CPCarDescription::*value;
        float step;
    };
    for (const Case& c :
         {Case{0, &CPCarDescription::sensorX, 0.01f}, Case{6, &CPCarDescription::spring1, 1.0f},
          Case{13, &CPCarDescription::slide, 0.05f}, Case{16, &CPCarDescription::brake, 0.1f},
          Case{18, &CPCarDescription::pitch, 0.05f}})
    {
        render.SetTuningParameterIndex(c.index);
        const float before = description.*c.value;
        // The cases check that each parameter has its own step, from 0.01 for sensorX to 1 for
        // spring1, and that Pright adds it.
        Run("Pright()");
        EXPECT_FLOAT_EQ(description.*c.value, before + c.step) << c.index;
    }

    const CPCarDescription tuned = description;
    // Pleft and Pright ignore an index outside 0..18 and leave it as it is, unlike Pup and Pdown,
    // which bring it back into range.
    for (int index : {-1, 19, 1000})
    {
        render.SetTuningParameterIndex(index);
        Run("Pleft() Pright() Pright()");
        EXPECT_EQ(render.GetTuningParameterIndex(), index);
    }
    // Gathers the tuned floats so that one comparison covers them all; a field added to the tuning
    // keys has to be added here as well.
    const auto values = [](const CPCarDescription& d)
    {
        return std::vector<float>{
            d.sensorX,          d.mountHeight,   d.length,       d.radius,  d.frontMinRadius,
            d.backMinRadius,    d.spring1,       d.spring2,      d.damping, d.maxFrontSpeed,
            d.maxRearSpeed,     d.frictionFront, d.frictionBack, d.slide,   d.accelerationFront,
            d.accelerationBack, d.brake,         d.yaw,          d.pitch};
    };
    EXPECT_EQ(values(description), values(tuned));
}

TEST_F(CarScriptFunctionsTest, TuningStaysWithinTheValuesADescriptionMayHold)
{
    LoadLevel();
    CPRender& render = *g_Render;
    const CPCarDescription& description = Player().GetCar()->GetDescription();
    struct Case
    {
        int index;
        const char* press;
        float CPCarDescription::*value;
        float bound;
    };
    // A car description refuses speed limits above 100 m/s, wheels and
    // lengths under 1 cm and a slide above 1.
    for (const Case& c : {Case{9, "Pright()", &CPCarDescription::maxFrontSpeed, 100.0f},
                          Case{10, "Pright()", &CPCarDescription::maxRearSpeed, 100.0f},
                          Case{3, "Pleft()", &CPCarDescription::radius, 0.01f},
                          Case{2, "Pleft()", &CPCarDescription::length, 0.01f},
                          Case{13, "Pright()", &CPCarDescription::slide, 1.0f}})
    {
        render.SetTuningParameterIndex(c.index);
        // Pressing 300 times tries to push the value well past its limit, and it must rest exactly
        // on the bound.
        Run(std::string("for i = 1, 300 do ") + c.press + " end");
        EXPECT_FLOAT_EQ(description.*c.value, c.bound) << c.index;
    }

    // The limits reached above now apply together, so this drives the most extreme car that tuning
    // can leave, at full throttle.
    Player().SetControls(1.0f, 0.0f);
    for (int frame = 0; frame < 120; ++frame)
    {
        // No frame loop runs here, so the test advances the counter itself, then updates the car
        // before the physics step.
        ++g_FrameCounter;
        Player().Update(ScriptRunner::kFrameTime);
        world.Update();
        ASSERT_TRUE(IsFinite(FromKit(BodyOf(Player()).GetPosition()))) << frame;
        const CPCar& model = *Player().GetCar();
        // Wheels of 1 cm are the hard case: rolling at 100 m/s they would turn 10,000 radians a
        // second.
        for (int i = 0; i < model.GetWheelCount(); ++i)
            ASSERT_TRUE(std::isfinite(model.GetWheel(i).spinAngle)) << frame;
    }
}

TEST_F(CarScriptFunctionsTest, DamageMessageFollowsTheRaceAndTheDefeatMessage)
{
    CPLevel& level = LoadLevel();
    EXPECT_EQ(Results("IsDamageMsg()"), Texts({"false"}));
    CPVehicle& own = *level.GetPlayerCar();
    own.SetFlags(CPVehicle::kPlayerOwnCar | CPVehicle::kLightSide);
    own.SetDamage(100.0f);
    // The defeat message is sent during an update and not by SetDamage, so the car needs one frame
    // before the query can turn true.
    own.Update(ScriptRunner::kFrameTime);
    ASSERT_TRUE(own.IsDefeatMessageSent());
    EXPECT_EQ(Results("IsDamageMsg()"), Texts({"true"}));
}

TEST_F(CarScriptFunctionsTest, GloomAndMovingBackwardsAreReadFromTheirOwners)
{
    CPLevel& level = LoadLevel();
    runner.SetGlobalObject("car", &Opponent(0));
    EXPECT_EQ(Results("IsInGloom(car)"), Texts({"false"}));
    // The same query is asked before and after this flag alone changes, so the script's answer
    // must come from the car.
    Opponent(0).SetGloom(true);
    EXPECT_EQ(Results("IsInGloom(car)"), Texts({"true"}));
    // Compared with the level's own answer, so the test does not depend on how the car happens to
    // stand at the start.
    EXPECT_EQ(Results("IsPlayerMovingBackwards()"),
              Texts({level.IsPlayerMovingBackwards() ? "true" : "false"}));
}

// Values no car can take, as a script passes them, and a NaN input from the
// opponents' driver; then two seconds of frames. The referee reads the kit's
// bodies: every car stays finite, within its top driving speed and near the road,
// its inputs within -1..1 and its health within full health.
TEST_F(CarScriptFunctionsTest, HostileValuesLeaveEveryCarFiniteAndBounded)
{
    // Float rounding of the velocity the kit integrates.
    constexpr float kSpeedRounding = 1.0001f;
    LoadLevel();
    runner.SetGlobalObject("player", &Player());
    runner.SetGlobalObject("car", &Opponent(0));
    runner.SetGlobalObject("other", &Opponent(1));
    // 1e39 exceeds the largest float of about 3.4e38 and would become infinite if simply
    // converted. Throttle and steering must end at 1 and -1.
    Run("SetCarParams(player, 1e39, -1e39) PlayerNitro(1e39) Jump(car, 0, 0, 1e39) "
        "DamagePlayer(other, -1e39)");
    // NaN has no nearest limit to clamp to, so it has to become 0, that is no input.
    Opponent(1).SetControls(std::nanf(""), std::nanf(""));
    EXPECT_EQ(Player().GetThrottle(), 1.0f);
    EXPECT_EQ(Player().GetSteering(), -1.0f);
    EXPECT_EQ(Opponent(1).GetThrottle(), 0.0f);
    EXPECT_EQ(Opponent(1).GetSteering(), 0.0f);
    // The negative damage above acts as healing, which must stop at full health.
    EXPECT_LE(Opponent(1).GetHealth(), CPVehicle::kFullHealth);
    EXPECT_LE(Player().GetCar()->GetNitroAmount(), CPCar::kMaxNitroAmount);

    const std::vector<CPVehicle*> cars = {&Player(), &Opponent(0), &Opponent(1)};
    for (int frame = 0; frame < 120; ++frame)
    {
        ++g_FrameCounter;
        // All cars are updated before the one physics step, so their forces act in the same step.
        for (CPVehicle* car : cars)
            car->Update(ScriptRunner::kFrameTime);
        world.Update();
        for (const CPVehicle* car : cars)
        {
            const CPCar& model = *car->GetCar();
            // The higher of the two limits is used because the check below looks at speed alone
            // and not at whether the car drives forward or in reverse.
            const float top =
                std::max(model.GetDescription().maxFrontSpeed, model.GetDescription().maxRearSpeed);
            const D3DXVECTOR3 position = FromKit(BodyOf(*car).GetPosition());
            ASSERT_TRUE(IsFinite(position)) << frame;
            // Bounds the height, which the speed check leaves out; the extreme Jump would show up
            // here.
            EXPECT_LT(std::fabs(position.z), 100.0f) << frame;
            // No car goes faster than its higher top speed: not the player
            // steering hard on nitro, sliding sideways at its top speed.
            const D3DXVECTOR3 velocity = VelocityOf(*car);
            // Horizontal speed alone: rising and falling are not limited by a car's top driving
            // speed.
            EXPECT_LE(std::hypot(velocity.x, velocity.y), top * kSpeedRounding) << frame;
            for (int i = 0; i < model.GetWheelCount(); ++i)
                ASSERT_TRUE(std::isfinite(model.GetWheel(i).spinAngle)) << frame;
        }
    }
}
