#include "gui/PButton.h"

#include "gui/PInterface.h"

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

void CPButton::SetEnabled(bool enabled)
{
    CPWindow::SetEnabled(enabled);
}

bool CPButton::HitTest(float px, float py) const
{
    return CPWindow::HitTest(px, py);
}

bool CPButton::Read(CPTextReader& reader, float textureWidth, float textureHeight)
{
    return ReadStates(reader, textureWidth, textureHeight);
}

bool CPButton::ReadStates(CPTextReader&, float, float)
{
    return true;
}

const CPWindow::Vertices& CPButton::GetVertices() const
{
    return CPWindow::GetVertices();
}

const CPWindow::Indices& CPButton::GetIndices() const
{
    return CPWindow::GetIndices();
}

void CPButton::SetVisible(bool visible)
{
    CPWindow::SetVisible(visible);
}

bool CPButton::OnMouseOver(float, float)
{
    return false;
}

bool CPButton::OnMouseOut(float, float)
{
    return false;
}

bool CPButton::OnMouseDown(int, float, float)
{
    return false;
}

bool CPButton::OnClick(int, float, float)
{
    return false;
}

CPWindow* CPButton::GetStateWindow(int state) const
{
    if (state < 0 || state >= kStateCount)
        return nullptr;
    return m_stateWindows[static_cast<std::size_t>(state)].get();
}
