#pragma once
// The names the interface shows for the player's and opponents' cars, and the
// model names the cars are loaded under. Names of neither list pass unchanged.

#include <string>

// "bmw_i745" gives "bmw", "zil_130" gives "zil_130_", ...
std::string CarModelName(const std::string& displayName);
// "bmw" gives "bmw_i745", "zil_130_" gives "zil_130", ...
std::string CarDisplayName(const std::string& modelName);
