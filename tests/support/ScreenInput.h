#pragma once
// The game host's input duties for interface screens: a mouse move sets the
// input manager's pointer (when there is one) and is broadcast to every
// screen; a mouse-button press goes to the element under the pointer of each
// active screen (CPWindow::OnMouseDown, the button version for buttons) and
// the release goes to the element that took the press, or else to the one
// under the pointer (CPWindow::OnClick). A screen whose element asks for it
// rebuilds its quad mesh.

#include "core/PWeakRef.h"
#include "gui/PWindow.h"

#include <map>

class CPInterface;

class ScreenInput
{
public:
    void MoveMouse(float x, float y);
    void PressButton(int button, float x, float y);
    void ReleaseButton(int button, float x, float y);
    // A click: press and release at one point.
    void Click(int button, float x, float y);

private:
    // The first enabled, visible element of the screen's draw list under the point.
    static CPWindow* ElementAt(const CPInterface& screen, float x, float y);

    // The element each screen gave the last press to.
    std::map<const CPInterface*, CPWeakRef<CPWindow>> m_pressed;
};
