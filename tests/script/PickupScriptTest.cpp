// Pickups and hazards of a race on the race level: a Lua script lists them
// (AddBonus), moves the cars onto them and hears the commands they send. The
// pickups are game objects on the racing line named as the level's scenes
// name them, with the marker children that say what they are; the sounds
// they play are bound in the sound manager, or left out where the test says.

#include "Sound/PSoundLibrary.h"
#include "Sound/PSoundManager.h"
#include "core/Globals.h"
#include "core/POrientedBox.h"
#include "platform/audio/DirectSoundDevice.h"
#include "platform/physics/PhysicsKitRigidBody.h"
#include "tests/platform/audio/WaveBytes.h"
#include "tests/platform/audio/WaveOutputCapture.h"
#include "tests/script/CombatScriptFixture.h"
#include "tests/support/ComRef.h"
#include "world/KitConversions.h"
#include "world/PPhysicData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

// The player's task keeps every command it hears as "command parameters".
constexpr const char* kPickupScript = R"(
heard = {}
function events0(task)
    while SetNextCommand(task) do
        heard[#heard + 1] = GetCurrentCommand(task) .. ' ' ..
                            table.concat({GetCurrentParams(task)}, ',')
    end
end
for i = 1, 5 do
    _G['events' .. i] = function(task) while SetNextCommand(task) do end end
end
)";

const char* const kSounds[] = {"chik",        "bonus_fast", "bonus_slow",
                               "bonus_minus", "bonus_plus", "enter_sumrak"};

class PickupTest : public CombatScriptTest
{
protected:
    PickupTest() : CombatScriptTest(1)
    {
        wave_output::Install();
        EXPECT_EQ(DirectSoundCreate8(nullptr, device.Out(), nullptr), DS_OK);
        library = std::make_unique<CPSoundLibrary>(device.Get());
        manager = std::make_unique<CPSoundManager>(library.get());
        g_SoundLibrary = library.get();
        g_SoundManager = manager.get();
        for (const char* name : kSounds)
            BindSound(name);
        for (const char* effect : {"sparks4", "sparks4red", "sparks4_remont", "sparks4_gloom"})
            EXPECT_TRUE(RegisterEffect(effect, {"visual", "spark", "0.2", "1", "none"}));
        state.SetAbilityCount(2);
    }
    ~PickupTest() override
    {
        delete g_CurrentLevel;
        g_CurrentLevel = nullptr;
        g_SoundManager = nullptr;
        g_SoundLibrary = nullptr;
        manager.reset();
        library.reset();
        DeleteQueuedObjects();
    }

    void BindSound(const std::string& name)
    {
        folder.WriteFile("Data/Sounds/" + name + ".wav",
                         wave_bytes::PcmWave(1, 22050, 16, 2205, 1000));
        const CPRefPtrT<CNSound> sound = manager->LoadSound(name + ".wav", 1, true);
        ASSERT_TRUE(sound.IsSet()) << name;
        manager->BindSound(name, sound.Get());
    }

    void Begin()
    {
        Run(kPickupScript);
        StartLevel();
        Player().SetFlags(CPVehicle::kPlayerOwnCar | CPVehicle::kLightSide);
        Place(Player(), -20.0f, kLane);
        Place(Opponent(0), -20.0f, kLane + 60.0f);
    }

    // A pickup named `name` (with the marker child `marker` when given) on
    // the racing line at x, listed by the script under the global `global`.
    CPGameObject& Pickup(const std::string& global, const std::string& name,
                         const std::string& marker, float x)
    {
        auto object = std::make_unique<CPGameObject>(name);
        const D3DXVECTOR3 at(x, kLane, Player().GetBoundsBox().centre.z);
        object->SetPosition(at.x, at.y, at.z);
        object->SetBoundingBox(CPOrientedBox(at, D3DXVECTOR3(1.0f, 1.0f, 1.0f)));
        if (!marker.empty())
        {
            auto child = std::make_unique<CPGameObject>(marker);
            object->AddChild(child.get());
            markers.push_back(std::move(child));
        }
        runner.SetGlobalObject(global, object.get());
        Run("AddBonus(" + global + ", 1)");
        pickups.push_back(std::move(object));
        return *pickups.back();
    }
    // Drives the car onto the pickup and lets a few frames pass.
    void Visit(CPVehicle& car, const CPGameObject& pickup, int frames = 3)
    {
        Place(car, pickup.GetPosition().x, pickup.GetPosition().y);
        ASSERT_TRUE(runner.StepFrames(frames)) << runner.Error();
    }
    // Stands the player car, on no side, on the hazard and lets the world
    // find the ground under it, so that the car's own updates that follow
    // leave it where it stands.
    void StandOn(const CPGameObject& hazard)
    {
        Player().SetFlags(0);
        Place(Player(), hazard.GetPosition().x, hazard.GetPosition().y);
        ASSERT_TRUE(runner.StepFrames(2)) << runner.Error();
        Place(Player(), hazard.GetPosition().x, hazard.GetPosition().y);
    }
    Texts Heard()
    {
        Texts heard = runner.GlobalList("heard");
        Run("heard = {}");
        return heard;
    }
    static bool Has(const Texts& texts, const std::string& text)
    {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    double Listed() { return Numbers("GetBonusesCount()").at(0); }

    static constexpr float kLane = -LevelFileBuilder::kPathDepth * 0.5f;

    ComRef<IDirectSound8> device;
    std::unique_ptr<CPSoundLibrary> library;
    std::unique_ptr<CPSoundManager> manager;
    std::vector<std::unique_ptr<CPGameObject>> markers;
    std::vector<std::unique_ptr<CPGameObject>> pickups;
};

TEST_F(PickupTest, PickupsAreConsumedWithTheirEffectsAndCommands)
{
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        Begin();
        const CPGameObject& repair = Pickup("repair", "bonus_remont", "", 0.0f);
        const CPGameObject& speedUp = Pickup("fast", "bonus", "glow3", 20.0f);
        const CPGameObject& brake = Pickup("slow", "bonus", "glow2", 40.0f);
        const CPGameObject& plus = Pickup("plus", "bonus", "glow4", 60.0f);
        const CPGameObject& minus = Pickup("minus", "bonus", "glow6", 80.0f);
        const CPGameObject& portal = Pickup("portal", "gate", "portal_a", 100.0f);
        ASSERT_EQ(Listed(), 6.0);

        Player().SetDamage(15.0f);
        Visit(Player(), repair);
        EXPECT_EQ(Player().GetDamage(), 0.0f) << "damage 15 repaired by 20 stops at 0";
        Texts heard = Heard();
        EXPECT_TRUE(Has(heard, "show_message remont!"));
        EXPECT_TRUE(Has(heard, "update_bonus_list repair"));
        EXPECT_EQ(Listed(), 5.0) << "the pickup is consumed";

        Visit(Player(), speedUp);
        EXPECT_TRUE(Player().IsNitroAI());
        heard = Heard();
        EXPECT_TRUE(Has(heard, "show_message uskorenie!") && Has(heard, "update_bonus_list axel"));

        Visit(Player(), brake);
        heard = Heard();
        EXPECT_TRUE(Has(heard, "show_message zamedlenie!") &&
                    Has(heard, "update_bonus_list brake"));

        Visit(Player(), plus);
        EXPECT_EQ(Player().GetAbilityCount(), 1);
        heard = Heard();
        EXPECT_TRUE(Has(heard, "redraw_abilities ") && Has(heard, "show_message sposobnost+1!") &&
                    Has(heard, "update_bonus_list plus"));

        Visit(Player(), minus);
        EXPECT_EQ(Player().GetAbilityCount(), 0);
        heard = Heard();
        EXPECT_TRUE(Has(heard, "show_message sposobnost-1!") &&
                    Has(heard, "update_bonus_list minus"));

        Visit(Player(), portal);
        EXPECT_TRUE(Player().IsInGloom());
        EXPECT_TRUE(Player().HasGloomView());
        heard = Heard();
        EXPECT_TRUE(Has(heard, "show_message uron_x2!") && Has(heard, "update_bonus_list gloom"));
        EXPECT_EQ(Listed(), 0.0);
        EXPECT_GE(pool.CountActive("sparks4") + pool.CountActive("sparks4red") +
                      pool.CountActive("sparks4_remont") + pool.CountActive("sparks4_gloom"),
                  1u)
            << "the pickups' sparks fly";
        Run("ClearBonuses() DeleteLevel()");
        pickups.clear();
        markers.clear();
    }
}

// Without its sound the speed-up is consumed and announced, but gives no
// nitro phase; a traffic car leaves a repair pickup where it lies.
TEST_F(PickupTest, AMissingSoundAndATrafficCarChangeWhatAPickupDoes)
{
    manager->BindSound("bonus_fast", nullptr);
    Begin();
    const CPGameObject& speedUp = Pickup("fast", "bonus", "glow3", 20.0f);
    const CPGameObject& repair = Pickup("repair", "bonus_remont", "", 40.0f);
    Visit(Player(), speedUp);
    EXPECT_FALSE(Player().IsNitroAI());
    const Texts heard = Heard();
    EXPECT_TRUE(Has(heard, "show_message uskorenie!") && Has(heard, "update_bonus_list axel"));
    EXPECT_EQ(Listed(), 1.0);

    Player().SetFlags(CPVehicle::kTrafficCar);
    Player().SetDamage(15.0f);
    Visit(Player(), repair);
    EXPECT_EQ(Player().GetDamage(), 15.0f);
    EXPECT_EQ(Listed(), 1.0) << "the repair stays for the others";
}

// The sphere pushes a car of the dark side at most ten times in a series; a
// series ends one second of the car's time after its last push. The count is
// the car's own: updating it in many short steps a frame changes nothing.
TEST_F(PickupTest, TheSpherePushesTenTimesASeriesWhateverTheUpdatesPerFrame)
{
    Begin();
    const CPGameObject& sphere = Pickup("sphere", "hazard", "sphera", 20.0f);
    StandOn(sphere);
    Player().SetFlags(CPVehicle::kDarkSide);
    const CPPhysicData* data = Player().GetPhysicData();
    ASSERT_NE(data, nullptr);
    PhysicsKitRigidBody* body = data->GetRigidBody();
    ASSERT_NE(body, nullptr);
    // Each push lifts the car by an impulse of twice its mass: its upward
    // speed grows by 2 per push while the world does not step.
    const auto pushesDuring = [&](float seconds, int updatesPerFrame)
    {
        body->SetVelocity(ToKit(D3DXVECTOR3(0.0f, 0.0f, 0.0f)));
        const float step = 1.0f / 60.0f / static_cast<float>(updatesPerFrame);
        const int updates = static_cast<int>(seconds * 60.0f) * updatesPerFrame;
        for (int i = 0; i < updates; ++i)
            Player().Update(step);
        return FromKit(body->GetVelocity()).z / 2.0f;
    };
    EXPECT_NEAR(pushesDuring(0.5f, 4), 10.0f, 1.0e-3f);
    EXPECT_NEAR(pushesDuring(0.5f, 4), 0.0f, 1.0e-3f) << "the series is spent";
    EXPECT_NEAR(pushesDuring(1.0f, 1), 10.0f, 1.0e-3f) << "a second later a new series";

    Player().SetFlags(CPVehicle::kLightSide);
    EXPECT_NEAR(pushesDuring(2.0f, 1), 0.0f, 1.0e-3f) << "the light side is never pushed";
}

// The halo pushes a car of the light side away at most once in 0.2 seconds
// of the car's time (each push raises a "wall" of particles), and a car at
// the halo's very centre gets no push that is not a number.
TEST_F(PickupTest, TheHaloPushesOnceInAFifthOfASecondAndNeverWithANaN)
{
    CountingParticles walls;
    host.Particles().AddType("wall", &walls);
    Begin();
    const CPGameObject& halo = Pickup("halo", "halo", "", 20.0f);
    StandOn(halo);
    Player().SetPosition(halo.GetPosition().x, halo.GetPosition().y, halo.GetPosition().z);
    Player().UpdateTransforms();
    Player().SetFlags(CPVehicle::kLightSide);
    const CPPhysicData* data = Player().GetPhysicData();
    ASSERT_NE(data, nullptr);
    PhysicsKitRigidBody* body = data->GetRigidBody();
    body->SetVelocity(ToKit(D3DXVECTOR3(0.0f, 0.0f, 0.0f)));
    for (int i = 0; i < 120; ++i)
        Player().Update(1.0f / 240.0f);
    const D3DXVECTOR3 velocity = FromKit(body->GetVelocity());
    EXPECT_TRUE(std::isfinite(velocity.x) && std::isfinite(velocity.y) &&
                std::isfinite(velocity.z));
    EXPECT_EQ(walls.positions.size(), 3u) << "pushes at 0, 0.2 and 0.4 seconds of 0.5";
    for (const D3DXVECTOR3& wall : walls.positions)
        EXPECT_TRUE(std::isfinite(wall.x) && std::isfinite(wall.y) && std::isfinite(wall.z));
}

} // namespace
