#include "gui/ElementEvents.h"

#include "core/Globals.h"
#include "core/PCommandDispatcher.h"
#include "gui/PInterface.h"

#include <charconv>
#include <iterator>

namespace
{
constexpr char kInterfaceCategory[] = "interface";
} // namespace

void SendInterfaceEvent(const std::string& command, const std::string& parameterText)
{
    if (g_CommandDispatcher != nullptr)
        g_CommandDispatcher->SendByCategory(kInterfaceCategory, command, parameterText);
}

void SendToScreenReceiver(const CPInterface* screen, const std::string& command,
                          const std::string& parameterText)
{
    if (screen != nullptr && g_CommandDispatcher != nullptr)
        g_CommandDispatcher->SendToObject(screen->GetReceiver(), command, parameterText);
}

std::string TwoDecimals(float value)
{
    char text[64];
    const auto end =
        std::to_chars(std::begin(text), std::end(text), value, std::chars_format::fixed, 2);
    return end.ec == std::errc() ? std::string(text, end.ptr) : std::string("0.00");
}
