#include "gui/PInterface.h"

#include "Render/PRenderObject.h"

#include <algorithm>

CPInterfaceList& g_InterfaceList()
{
    static auto* list = new CPInterfaceList;
    return *list;
}

CPInterface::CPInterface() : CPGameObject("Interface")
{
    auto* mesh = new CPRenderObject(this);
    Own(mesh);
    m_renderObject = mesh;
    SetVisual(mesh, kStaticMesh);
    g_InterfaceList().push_back(this);
}

CPInterface::~CPInterface()
{
    g_InterfaceList().remove(this);
    Clear();
    m_renderObject = nullptr;
    DeleteOwned();
}

std::string CPInterface::GetTypeName() const
{
    return "CPInterface - " + GetName();
}

void CPInterface::Activate(int key)
{
    m_screenActive = true;
    CPGameObject::Activate(key);
}

void CPInterface::Deactivate()
{
    m_screenActive = false;
    CPGameObject::Deactivate();
}

HRESULT CPInterface::Load(const std::string&, int)
{
    return E_FAIL;
}

void CPInterface::Submit() {}

void CPInterface::SilentActivate(int key)
{
    m_screenActive = true;
    CPGameObject::Activate(key);
}

CPRenderObject* CPInterface::GetScreenMesh() const
{
    return m_renderObject.Get();
}

CPWindow* CPInterface::FindElement(const std::string& name) const
{
    const auto found = m_windowMap.find(name);
    return found == m_windowMap.end() ? nullptr : found->second.Get();
}

CPEditBox* CPInterface::FindEditBox(const std::string& name) const
{
    const auto found = m_editBoxMap.find(name);
    return found == m_editBoxMap.end() ? nullptr : found->second.Get();
}

CPTextElement* CPInterface::FindText(const std::string& name)
{
    const auto found = m_textMap.find(name);
    return found == m_textMap.end() ? nullptr : &found->second;
}

void CPInterface::Own(CPObject* object)
{
    m_owned.emplace_back(object);
}

void CPInterface::DeleteOwned()
{
    while (!m_owned.empty())
    {
        CPObject* object = m_owned.back().Get();
        m_owned.pop_back();
        delete object;
    }
}

void CPInterface::Clear()
{
    m_cursorName.clear();
    m_objectMap.clear();
    m_cursorObject = nullptr;
    m_textMap.clear();
    m_currentElement = nullptr;
    m_editBoxMap.clear();
    m_spareList.clear();
    m_elementList.clear();
    m_drawList.clear();
    m_buttonList.clear();
    m_windowMap.clear();
}
