#include "gui/PWindow.h"

#include "gui/PInterface.h"

CPWindow::CPWindow(CPInterface* owner) : m_owner(owner) {}

CPWindow::~CPWindow() = default;

unsigned int CPWindow::GetInstanceSize() const
{
    return sizeof(CPWindow);
}

std::string CPWindow::GetTypeName() const
{
    return "CPWindow";
}

void CPWindow::SetEnabled(bool enabled)
{
    m_enabled = enabled;
}

bool CPWindow::HitTest(float, float) const
{
    return false;
}

void CPWindow::SetGeometry(const CPWindowGeometry& geometry)
{
    m_name = geometry.name;
}

bool CPWindow::Read(CPTextReader&, float, float)
{
    return true;
}

const CPWindow::Vertices& CPWindow::GetVertices() const
{
    return m_vertices;
}

const CPWindow::Indices& CPWindow::GetIndices() const
{
    return m_indices;
}

void CPWindow::SetVisible(bool visible)
{
    m_visible = visible;
}

bool CPWindow::OnMouseOver(float, float)
{
    return false;
}

bool CPWindow::OnMouseOut(float, float)
{
    return false;
}

bool CPWindow::OnMouseDown(int, float, float)
{
    return false;
}

bool CPWindow::OnClick(int, float, float)
{
    return false;
}

CPInterface* CPWindow::GetOwner() const
{
    return m_owner.Get();
}
