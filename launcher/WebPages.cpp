/*
 * Builds page addresses from a base that is looked up again on each call.
 */
#include "launcher/WebPages.h"

#include <cstdlib>

namespace
{

constexpr const char* kBaseVariable = "TESK_WEB_BASE";

std::string WithoutTrailingSlashes(std::string address)
{
    // The page paths begin with a slash, so a base ending in "//" loses both to avoid doubled
    // ones.
    while (!address.empty() && address.back() == '/')
        address.pop_back();
    return address;
}

} // namespace

std::string WebBase()
{
    const char* base = std::getenv(kBaseVariable);
    return WithoutTrailingSlashes(base != nullptr && *base != '\0' ? base : ENGINE_WEB_BASE);
}

std::string SplashPageAddress()
{
    return WebBase() + "/splash/teskzelkrin/pads.php";
}

std::string StatisticsPageAddress()
{
    return WebBase() + "/stats/teskzelkrin.html";
}
