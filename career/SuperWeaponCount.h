#pragma once
// The super-weapon charges a car carries (CPCarSetup::superWeaponCount): the
// shop sells them up to kMaxSuperWeaponCount, and the interface shows that many.

#include <cstdint>

inline constexpr std::int32_t kMaxSuperWeaponCount = 3;

inline bool IsSuperWeaponCount(std::int32_t count)
{
    return count >= 0 && count <= kMaxSuperWeaponCount;
}
