/*
 * Finds which element of which screen a pointer event belongs to and hands the event over. Press
 * and release both walk a list of active screens taken at the start, so one event can reach an
 * element on several screens. The map m_pressed joins the two calls: a press stores its element,
 * and the next release on that screen uses the entry up.
 */
#include "tests/support/ScreenInput.h"

#include "core/Globals.h"
#include "core/PInputManager.h"
#include "core/PWeakRef.h"
#include "gui/PInterface.h"
#include "gui/PLensFlare.h"

#include <vector>

namespace
{

// The live, active screens (lens flares take no input).
std::vector<CPWeakRef<CPInterface>> ActiveScreens()
{
    // Weak references let the callers' loops go on when an input handler destroys a screen later
    // in the list; its reference then reads null.
    std::vector<CPWeakRef<CPInterface>> screens;
    for (CPInterface* screen : g_InterfaceList())
    {
        if (screen->IsScreenActive() && dynamic_cast<CPLensFlare*>(screen) == nullptr)
            screens.emplace_back(screen);
    }
    return screens;
}

} // namespace

void ScreenInput::MoveMouse(float x, float y)
{
    if (g_InputManager != nullptr)
        g_InputManager->SetMousePosition(x, y);
    BroadcastMouseMove(x, y);
}

void ScreenInput::PressButton(int button, float x, float y)
{
    for (const CPWeakRef<CPInterface>& reference : ActiveScreens())
    {
        CPInterface* screen = reference.Get();
        CPWindow* element = screen != nullptr ? ElementAt(*screen, x, y) : nullptr;
        if (element == nullptr)
            continue;
        // Stored whatever OnMouseDown returns, so an element that ignores the press still gets the
        // release.
        m_pressed[screen] = element;
        if (element->OnMouseDown(button, x, y))
            screen->Update();
    }
}

void ScreenInput::ReleaseButton(int button, float x, float y)
{
    for (const CPWeakRef<CPInterface>& reference : ActiveScreens())
    {
        CPInterface* screen = reference.Get();
        if (screen == nullptr)
            continue;
        const auto pressed = m_pressed.find(screen);
        CPWindow* element = pressed != m_pressed.end() ? pressed->second.Get() : nullptr;
        if (pressed != m_pressed.end())
            m_pressed.erase(pressed);
        if (element == nullptr)
            element = ElementAt(*screen, x, y);
        // The screen is looked up again after OnClick because the click may have destroyed it.
        if (element != nullptr && element->OnClick(button, x, y) && reference.Get() != nullptr)
            screen->Update();
    }
}

void ScreenInput::Click(int button, float x, float y)
{
    PressButton(button, x, y);
    ReleaseButton(button, x, y);
}

CPWindow* ScreenInput::ElementAt(const CPInterface& screen, float x, float y)
{
    for (const CPInterface::ElementRef& reference : screen.GetDrawList())
    {
        CPWindow* element = reference.Get();
        if (element != nullptr && element->IsEnabled() && element->IsVisible() &&
            element->HitTest(x, y))
            return element;
    }
    return nullptr;
}
