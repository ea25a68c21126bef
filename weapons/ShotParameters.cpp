/*
 * Turns a shot's text parameter list into a configured shot and holds the checked readers for
 * single list elements. The first element picks the class; the new object is then handed the whole
 * list through Setup, and its answer decides whether the caller gets the shot or an empty
 * reference.
 */
#include "weapons/ShotParameters.h"

#include "weapons/PExplosionShot.h"
#include "weapons/PProjectileShot.h"
#include "weapons/PRocketShot.h"
#include "weapons/PShot.h"
#include "weapons/PVisualShot.h"

#include <charconv>
#include <cmath>

namespace
{
// Deletes a shot that its creator refused, so a refused list keeps nothing.
CPRefPtrT<CPShot> SetUpOrDelete(CPShot* shot, const std::vector<std::string>& parameters)
{
    // Only an accepted shot is wrapped in a CPRefPtrT; a refused one is still a bare pointer, so
    // it is deleted by hand.
    if (shot->Setup(parameters))
        return shot;
    delete shot;
    return {};
}

CPShot* NewShotOfKind(const std::string& kind, const std::string& name)
{
    if (kind == "projectile")
        return new CPProjectileShot(name);
    if (kind == "rocket")
        return new CPRocketShot(name);
    if (kind == "explosion")
        return new CPExplosionShot(name);
    if (kind == "visual")
        return new CPVisualShot(name);
    return nullptr;
}
} // namespace

bool ReadShotNumber(const std::vector<std::string>& parameters, std::size_t index, float low,
                    float high, float& value)
{
    if (index >= parameters.size())
        return false;
    const std::string& text = parameters[index];
    float number = 0.0f;
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, number);
    // from_chars stops at the first character it cannot use, so "12abc" leaves `last` short of
    // `end` and is refused, as is a leading space. `value` stays untouched on refusal.
    if (error != std::errc() || last != end || !std::isfinite(number) || number < low ||
        number > high)
        return false;
    value = number;
    return true;
}

bool ReadShotName(const std::vector<std::string>& parameters, std::size_t index, std::string& name)
{
    if (index >= parameters.size())
        return false;
    name = parameters[index] == "none" ? std::string() : parameters[index];
    return true;
}

CPRefPtrT<CPShot> CreateShot(const std::string& name, const std::vector<std::string>& parameters)
{
    if (parameters.empty())
        return {};
    CPShot* shot = NewShotOfKind(parameters[0], name);
    if (shot == nullptr)
        return {};
    return SetUpOrDelete(shot, parameters);
}
