#include "gui/PInterface.h"

void CPInterface::Update() {}

void CPInterface::OnMouseMove(float x, float y)
{
    m_mouseX = x;
    m_mouseY = y;
}

void CPInterface::HoverAt(float, float) {}

void CPInterface::SelectNextButton() {}

void CPInterface::SelectPreviousButton() {}

void BroadcastMouseMove(float x, float y)
{
    for (CPInterface* screen : g_InterfaceList())
        screen->OnMouseMove(x, y);
}

void SelectNextButtonAll()
{
    for (CPInterface* screen : g_InterfaceList())
        screen->SelectNextButton();
}

void SelectPreviousButtonAll()
{
    for (CPInterface* screen : g_InterfaceList())
        screen->SelectPreviousButton();
}
