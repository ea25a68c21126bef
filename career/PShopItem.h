#pragma once
// The item records of the seven shop catalogues. Every record has a name, a
// price, the values of its kind (their meaning belongs to the code that uses
// the fitted part), a description key into the info texts and the lowest
// mission from which the shop offers it.

#include <cstdint>
#include <string>

struct PShopItem
{
    std::string name;
    std::int32_t price = 0;
    std::string descriptionKey;
    std::int32_t lowestMission = 0;
};

struct PWeaponItem : PShopItem
{
    std::int32_t value1 = 0; // projectiles per shot
    float value2 = 0.0f;
    std::int32_t value3 = 0;
    float value4 = 0.0f; // damage of each projectile
    float value5 = 0.0f;
    std::int32_t value6 = 0; // shots in a full load
    float value7 = 0.0f;     // shots per second
    float value8 = 0.0f;
};

struct PMineItem : PShopItem
{
    std::int32_t value1 = 0;
    float value2 = 0.0f;
    float value3 = 0.0f;
    std::int32_t value4 = 0;
    float value5 = 0.0f;
    float value6 = 0.0f;
    float value7 = 0.0f;
};

struct PSuperWeaponItem : PShopItem
{
};

// Bumpers, equipment and armor carry one value each.
struct PSingleValueItem : PShopItem
{
    float value = 0.0f;
};

struct PEngineItem : PShopItem
{
    float value1 = 0.0f;
    float value2 = 0.0f;
    float value3 = 0.0f;
    float value4 = 0.0f;
    float value5 = 0.0f;
};
