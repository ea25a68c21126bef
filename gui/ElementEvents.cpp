/*
 * Passes element events on to g_CommandDispatcher, either to a fixed category or to the receiver
 * of a given screen; while no dispatcher is set, both functions do nothing, so callers need no
 * check.
 */
#include "gui/ElementEvents.h"

#include "core/Globals.h"
#include "core/PCommandDispatcher.h"
#include "gui/PInterface.h"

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
