/*
 * Translates car names between display and model spelling through one table, searched in either
 * direction. "uaz_469" becomes "uaz" and back, and an unlisted name is returned unchanged.
 */
#include "script/CarDisplayNames.h"

#include <array>
#include <string_view>

namespace
{

struct CarName
{
    std::string_view display;
    std::string_view model;
};

// No display or model name may occur twice, since the first match wins and the two directions
// would stop being inverses.
constexpr std::array<CarName, 6> kCarNames = {{
    {"zil_130", "zil_130_"},
    {"uaz_469", "uaz"},
    {"gaz_z110", "gaz_3110_main"},
    {"audi_tt", "audi_tt"},
    {"bmw_i745", "bmw"},
    {"volk_t", "volswagen_toureg"},
}};

} // namespace

std::string CarModelName(const std::string& displayName)
{
    for (const CarName& name : kCarNames)
    {
        if (displayName == name.display)
            return std::string(name.model);
    }
    return displayName;
}

std::string CarDisplayName(const std::string& modelName)
{
    for (const CarName& name : kCarNames)
    {
        if (modelName == name.model)
            return std::string(name.display);
    }
    return modelName;
}
