#pragma once
// The fitted parts of a car: names into the shop catalogues ("" for an empty
// slot) and the number of super-weapon charges. Scripts exchange the fields in
// the order declared here.

#include <cstdint>
#include <string>

struct CPCarSetup
{
    std::string weapon1;
    std::string weapon2;
    std::string weapon3;
    std::string equipment1;
    std::string equipment2;
    std::string bumper;
    std::string engine;
    std::string armor;
    std::string superWeapon;
    std::int32_t superWeaponCount = 0;
    std::string mine;

    bool operator==(const CPCarSetup& other) const = default;
};
