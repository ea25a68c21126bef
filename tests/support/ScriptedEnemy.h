#pragma once
// A scripted enemy as a game host builds one: a game object with a pick box
// (so rays and explosions find it), a configured weapon component in its
// weapon slot, an action hook that plays the animation again when the
// component restarts it, and an animation clock task that stands in for the
// enemy's animated visual: each action lasts kActionSeconds, reaches its
// report frame (at kFramesPerSecond) and, played once, ends. Melee enemies
// start with "melee1", fire enemies with "fire_in"; a dead enemy plays
// "death1" once, after which rays pass through it.
//
//   ScriptedEnemy enemy(ScriptedEnemy::Fire("mgun", {30, 4, 0}));
//   enemy.PlaceIn(level);     // tested by the level's rays and explosions
//   enemy.Start();            // the clock joins g_TaskList

#include "core/PGameObject.h"
#include "core/PRefPtr.h"
#include "core/PTask.h"
#include "weapons/PActionHook.h"
#include "weapons/PWeaponComponent.h"

#include <memory>
#include <string>

class CPLevel;

class ScriptedEnemy
{
public:
    static constexpr float kFramesPerSecond = 30.0f;
    static constexpr float kActionSeconds = 1.0f;
    static constexpr int kReportFrame = 10;

    struct Options
    {
        std::string name = "enemy";
        std::string attackKind; // melee: "" or "explosion"; fire: "mgun", "rocket", ...
        bool fires = false;     // fire cycle instead of melee blows
        D3DXVECTOR3 position;
        D3DXVECTOR3 facing{0.0f, 1.0f, 0.0f};
        float health = 20.0f;
        std::string bloodKind = "blood1";
        bool gibs = true;
        std::int32_t reward = 100;
        float reach = 3.0f; // melee blow length
        float meleeDamage = 10.0f;
    };

    static Options Melee(const D3DXVECTOR3& position);
    static Options Fire(const std::string& attackKind, const D3DXVECTOR3& position);

    explicit ScriptedEnemy(const Options& options);
    ~ScriptedEnemy();
    ScriptedEnemy(const ScriptedEnemy&) = delete;
    ScriptedEnemy& operator=(const ScriptedEnemy&) = delete;

    // Lists the enemy among the level's second objects.
    void PlaceIn(CPLevel& level);
    // Starts the first action and adds the clock to g_TaskList.
    void Start();

    CPGameObject& Object() const { return *m_object.Get(); }
    CPWeaponComponent& Weapon() { return m_weapon; }
    // How many times the action hook played an animation again.
    int Restarts() const { return m_hook.restarts; }
    // Report frames reached and actions ended so far.
    int Reports() const;
    int Ends() const;

private:
    class Hook : public CPActionHook
    {
    public:
        explicit Hook(ScriptedEnemy& enemy) : m_enemy(enemy) {}
        void OnActionRestarted(CPWeaponComponent& component) override;
        int restarts = 0;

    private:
        ScriptedEnemy& m_enemy;
    };
    class Clock;

    CPRefPtrT<CPGameObject> m_object;
    CPWeaponComponent m_weapon;
    Hook m_hook{*this};
    CPRefPtrT<Clock> m_clock;
    CPLevel* m_level = nullptr;
    bool m_fires;
};
