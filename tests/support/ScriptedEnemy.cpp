/*
 * Builds an enemy from a game object and a weapon component, and drives it with a clock task
 * instead of a real animation. Each clock update follows the component's current action and calls
 * the game object when the report frame or the end is reached; those calls may choose the next
 * action. The clock notices a new action by its name, and the hook tells it about a replay of the
 * same one. PlaceIn and Start are separate steps, and without Start the clock is not in the task
 * list.
 */
#include "tests/support/ScriptedEnemy.h"

#include "core/Globals.h"
#include "core/PTaskList.h"
#include "level/PLevel.h"

#include <algorithm>

// Plays the part of the enemy's animated visual: runs the component's current
// action, reports its report frame and, for a play-once action, its end.
class ScriptedEnemy::Clock : public CPTask
{
public:
    explicit Clock(ScriptedEnemy& enemy) : m_enemy(enemy) {}
    unsigned int GetInstanceSize() const override { return sizeof(Clock); }
    std::string GetTypeName() const override { return "ScriptedEnemy::Clock"; }
    int GetTag() const override { return 0; }

    void Restart()
    {
        m_time = 0.0f;
        m_reported = false;
        m_playing = true;
        // The name is a copy, so Update can compare it with whatever action the component has
        // later. The report and end counts run on across restarts.
        m_name = m_enemy.m_weapon.GetCurrentAction().name;
    }

    void Update() override
    {
        CPWeaponComponent& weapon = m_enemy.m_weapon;
        // Death overrides whatever is playing, but only once: when a death action is already
        // current it is left to run out instead of being set again on every update.
        if (weapon.IsDead() && !IsDying(weapon.GetCurrentAction().name))
            weapon.SetAction("death1", true, false, -1);
        const CPAnimationRequest& action = weapon.GetCurrentAction();
        if (action.name != m_name)
            Restart();
        // An action that has ended stays idle here until the name changes or the hook restarts the
        // clock.
        if (!m_playing || m_name.empty())
            return;
        m_time += g_FrameTime;
        // Frame 10 at 30 frames per second is due after about 0.33 s. A negative report frame is
        // never reported.
        const float report = static_cast<float>(action.reportFrame) / kFramesPerSecond;
        if (!m_reported && action.reportFrame >= 0 && m_time >= report)
        {
            // Set before the call because UpdateWeapon may restart the action through the hook,
            // which clears the flag; setting it afterwards would swallow the new action's report.
            m_reported = true;
            ++reports;
            m_enemy.Object().UpdateWeapon();
        }
        if (m_time >= kActionSeconds && action.playCount == 1)
        {
            // Cleared first for the same reason: the end call may start another action, and that
            // must stay playing.
            m_playing = false;
            ++ends;
            m_enemy.Object().OnWeaponAnimationEnd();
        }
        else if (m_time >= kActionSeconds)
            Restart();
    }

    int reports = 0;
    int ends = 0;

private:
    static bool IsDying(const std::string& action)
    {
        return action == "death1" || action == "death2";
    }

    ScriptedEnemy& m_enemy;
    std::string m_name;
    float m_time = 0.0f;
    bool m_reported = false;
    bool m_playing = false;
};

void ScriptedEnemy::Hook::OnActionRestarted(CPWeaponComponent& component)
{
    // A replay keeps the action's name, so the clock could not detect it by comparison and has to
    // be restarted from here.
    ++restarts;
    m_enemy.Object().StartAnimation(component.GetCurrentAction(), true);
    m_enemy.m_clock->Restart();
}

ScriptedEnemy::Options ScriptedEnemy::Melee(const D3DXVECTOR3& position)
{
    Options options;
    options.position = position;
    return options;
}

ScriptedEnemy::Options ScriptedEnemy::Fire(const std::string& attackKind,
                                           const D3DXVECTOR3& position)
{
    Options options;
    options.attackKind = attackKind;
    options.fires = true;
    options.position = position;
    return options;
}

ScriptedEnemy::ScriptedEnemy(const Options& options) : m_fires(options.fires)
{
    m_object = new CPGameObject(options.name);
    CPGameObject& object = *m_object.Get();
    object.AddPartBox(CPOrientedBox(D3DXVECTOR3(0.0f, 0.0f, 1.0f), D3DXVECTOR3(0.5f, 0.5f, 1.0f)));
    object.SetPosition(options.position.x, options.position.y, options.position.z);
    object.UpdateTransforms();
    object.SetWeaponComponent(&m_weapon);

    m_weapon.SetOwner(&object);
    m_weapon.SetActionHook(&m_hook);
    m_weapon.SetRestFacing(D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    m_weapon.SetHealth(options.health);
    m_weapon.SetAttackKind(options.attackKind);
    m_weapon.SetMeleeCount(2);
    m_weapon.SetGibHeight(1.0f);
    m_weapon.SetBloodKind(options.bloodKind);
    m_weapon.SetGibs(options.gibs);
    m_weapon.SetName(options.name);
    m_weapon.SetReward(options.reward);
    m_weapon.SetState(CPWeaponComponent::kStateAfterFire, 2);
    m_weapon.SetState(CPWeaponComponent::kStateDead, 3);
    m_weapon.SetSound("hit1", "enemy_hit1");
    m_weapon.SetSound("hit2", "enemy_hit2");
    // With the default facing (0, 1, 0) and reach 3 the blow is (0, 3, 0). Both melee records get
    // the same values, matching the melee count of 2 above.
    const D3DXVECTOR3 blow = options.facing * options.reach;
    for (int number = 1; number <= 2; ++number)
        m_weapon.SetAttackRecord(number,
                                 {kReportFrame, blow, options.facing, 50.0f, options.meleeDamage});
    // The offset is 1.5 up and 0.8 along the facing: (0, 0.8, 1.5) by default.
    m_weapon.SetAttackRecord(CPWeaponComponent::kFireRecord,
                             {kReportFrame, D3DXVECTOR3(0.0f, 0.0f, 1.5f) + options.facing * 0.8f,
                              D3DXVECTOR3(), 0.0f, 0.0f});
    m_clock = new Clock(*this);
}

ScriptedEnemy::~ScriptedEnemy()
{
    // The stored level is touched only while it is still the current one, since it may have ended
    // before the enemy. Comparing the pointers does not access it.
    if (m_level != nullptr && g_CurrentLevel == m_level)
    {
        auto& objects = m_level->GetSecondObjects();
        objects.erase(std::remove_if(objects.begin(), objects.end(),
                                     [this](const CPRefPtrT<CPGameObject>& object)
                                     { return object.Get() == m_object.Get(); }),
                      objects.end());
    }
    // The clock refers back to this enemy and its object, so it goes first. The raw pointer is
    // kept because clearing the reference loses it before the delete.
    Clock* clock = m_clock.Get();
    m_clock = nullptr;
    delete clock;
    CPGameObject* object = m_object.Get();
    // The component is a member and not owned by the object, so it is detached before the object
    // is deleted.
    object->SetWeaponComponent(nullptr);
    m_object = nullptr;
    delete object;
}

void ScriptedEnemy::PlaceIn(CPLevel& level)
{
    m_level = &level;
    level.GetSecondObjects().emplace_back(m_object.Get());
}

void ScriptedEnemy::Start()
{
    if (m_fires)
        m_weapon.SetAction("fire_in", true, false, -1);
    else
        m_weapon.SetAction("melee1", true, false, kReportFrame);
    // Comes after SetAction so that the clock picks up the new action's name. With no task list
    // the action is set, but no updates follow.
    m_clock->Restart();
    if (g_TaskList != nullptr)
        g_TaskList->AddTask(m_clock.Get());
}

int ScriptedEnemy::Reports() const
{
    return m_clock->reports;
}

int ScriptedEnemy::Ends() const
{
    return m_clock->ends;
}
