#pragma once
// Told by a weapon component when it has restarted its current action under
// the same name (a melee blow that drew the same name again, a repeated
// "fire"). Starting an animation whose name is already playing leaves it
// alone, so the hook is where the owner's animation is played again.

class CPWeaponComponent;

class CPActionHook
{
public:
    virtual ~CPActionHook() = default;

    // The current action was just rebuilt by its own name.
    virtual void OnActionRestarted(CPWeaponComponent& component) = 0;
};
