/*
 * Keeps one window per look and lets m_state pick which of them supplies the vertices and indices.
 * Mouse handlers move the state between normal, hover and pressed and send the matching commands,
 * while hit tests use the normal window whatever the state. ReadStates must run first: until then
 * there are no state windows, and hit tests fail.
 */
#include "gui/PButton.h"

#include "gui/ElementEvents.h"
#include "gui/PInterface.h"

#include <cstddef>

CPButton::CPButton(CPInterface* owner) : CPWindow(owner) {}

CPButton::~CPButton() = default;

unsigned int CPButton::GetInstanceSize() const
{
    return sizeof(CPButton);
}

std::string CPButton::GetTypeName() const
{
    return "CPButton";
}

// The state goes back to normal before the owner's Update, so that the update already finds the
// normal look.
void CPButton::SetEnabled(bool enabled)
{
    m_state = kNormal;
    if (CPInterface* owner = GetOwner())
        owner->Update();
    CPWindow::SetEnabled(enabled);
}

bool CPButton::HitTest(float px, float py) const
{
    // The point is shifted back by the distance the button has moved since reading: with the
    // normal window at x 100 and the button at 130, px 135 is tested as 105.
    const CPWindow* normal = GetStateWindow(kNormal);
    if (normal == nullptr)
        return false;
    // The normal window's quad, placed where the button is now.
    return normal->HitTest(px - (m_x - normal->GetX()), py - (m_y - normal->GetY()));
}

bool CPButton::Read(CPTextReader& reader, float textureWidth, float textureHeight)
{
    return ReadStates(reader, textureWidth, textureHeight);
}

bool CPButton::ReadStates(CPTextReader& reader, float textureWidth, float textureHeight)
{
    m_state = kNormal;
    bool complete = true;
    for (std::unique_ptr<CPWindow>& window : m_stateWindows)
    {
        window = std::make_unique<CPWindow>(GetOwner());
        // Read stands left of && so that a failed line doesn't keep the later windows from being
        // read.
        complete = window->Read(reader, textureWidth, textureHeight) && complete;
    }
    const CPWindow& normal = *m_stateWindows[kNormal];
    m_visible = normal.IsVisible();
    m_name = normal.GetName();
    m_x = normal.GetX();
    m_y = normal.GetY();
    return complete;
}

const CPWindow::Vertices& CPButton::GetVertices() const
{
    const CPWindow* window = GetStateWindow(m_state);
    // Before the states are read, the button's own geometry is returned.
    return window != nullptr ? window->GetVertices() : CPWindow::GetVertices();
}

const CPWindow::Indices& CPButton::GetIndices() const
{
    const CPWindow* window = GetStateWindow(m_state);
    return window != nullptr ? window->GetIndices() : CPWindow::GetIndices();
}

void CPButton::SetVisible(bool visible)
{
    m_state = kNormal;
    CPWindow::SetVisible(visible);
}

bool CPButton::OnMouseOver(float, float)
{
    m_state = kHover;
    SendInterfaceEvent("mouse_button_over", m_name);
    return true;
}

bool CPButton::OnMouseOut(float, float)
{
    m_state = kNormal;
    SendInterfaceEvent("mouse_button_out", m_name);
    return true;
}

bool CPButton::OnMouseDown(int button, float, float)
{
    if (button != 0)
        return false;
    m_state = kPressed;
    return true;
}

bool CPButton::OnClick(int button, float px, float py)
{
    if (button != 0)
        return false;
    // A release outside the button sends no command, but still counts as handled.
    if (HitTest(px, py))
    {
        m_state = kHover;
        SendToScreenReceiver(GetOwner(), "button", m_name);
    }
    else
        m_state = kNormal;
    return true;
}

CPWindow* CPButton::GetStateWindow(int state) const
{
    if (state < 0 || state >= kStateCount)
        return nullptr;
    return m_stateWindows[static_cast<std::size_t>(state)].get();
}
