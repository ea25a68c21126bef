// The running behaviour of a screen: its quad mesh, mouse tracking and menu
// navigation between its buttons.

#include "Render/PRenderObject.h"
#include "core/ConfigSettings.h"
#include "core/DecimalText.h"
#include "core/Globals.h"
#include "core/PWeakRef.h"
#include "gui/ElementEvents.h"
#include "gui/PInterface.h"

#include <cstddef>
#include <string>
#include <vector>

namespace
{

constexpr char kMouseMoveCommand[] = "mouse_move";

// The coordinate as a fraction of the screen size; 0 on a screen without size.
float ScreenFraction(float value, int size)
{
    return size > 0 ? value / static_cast<float>(size) : 0.0f;
}

bool IsUsable(const CPWindow* element)
{
    return element != nullptr && element->IsEnabled() && element->IsVisible();
}

// Appends the element's quad, placed at its position, to the mesh arrays.
void AppendQuad(const CPWindow& element, std::vector<CPRenderVertex>& vertices,
                std::vector<CPRenderIndex>& indices)
{
    const std::size_t base = vertices.size();
    for (CPRenderVertex vertex : element.GetVertices())
    {
        vertex.position.x += element.GetX();
        vertex.position.y += element.GetY();
        vertices.push_back(vertex);
    }
    for (const CPRenderIndex index : element.GetIndices())
        indices.push_back(static_cast<CPRenderIndex>(base + index));
}

// Leaves the current element when the point is off it, then makes the first
// enabled, visible element hit at the point current and hovers it. An element
// whose hover needs no rebuild stays current only when `keepQuietHover`.
void TrackHover(CPInterface& screen, float x, float y, bool keepQuietHover)
{
    bool rebuild = false;
    if (CPWindow* current = screen.GetCurrentElement();
        current != nullptr && !current->HitTest(x, y))
    {
        rebuild = current->OnMouseOut(x, y);
        screen.SetCurrentElement(nullptr);
    }
    for (const CPInterface::ElementRef& reference : screen.GetDrawList())
    {
        CPWindow* element = reference.Get();
        if (!IsUsable(element) || !element->HitTest(x, y))
            continue;
        screen.SetCurrentElement(element);
        if (element->OnMouseOver(x, y))
        {
            screen.Update();
            return;
        }
        if (!keepQuietHover)
            screen.SetCurrentElement(nullptr);
        break;
    }
    if (rebuild)
        screen.Update();
}

// The position of the current element in the button list, or the list's size.
std::size_t CurrentButtonIndex(const CPInterface& screen)
{
    const CPInterface::ElementList& buttons = screen.GetButtonList();
    const CPWindow* current = screen.GetCurrentElement();
    std::size_t index = 0;
    while (index < buttons.size() && (current == nullptr || buttons[index].Get() != current))
        ++index;
    return index;
}

// The button `step` places from `index`, forward or backward, wrapping.
CPWindow* ButtonAt(const CPInterface::ElementList& buttons, std::size_t index, std::size_t step,
                   bool forward)
{
    const std::size_t count = buttons.size();
    const std::size_t offset = step % count;
    return buttons[forward ? (index + offset) % count : (index + count - offset) % count].Get();
}

// From the current button: the next usable one, each button tried once.
void SelectFromCurrent(CPInterface& screen, std::size_t index, bool forward)
{
    const CPInterface::ElementList& buttons = screen.GetButtonList();
    for (std::size_t step = 1; step <= buttons.size(); ++step)
    {
        if (CPWindow* button = ButtonAt(buttons, index, step, forward); IsUsable(button))
        {
            screen.HoverAt(button->GetX() + 1.0f, button->GetY() + 1.0f);
            return;
        }
    }
}

// Without a current button: the first (or last) button when usable, else the
// next usable one after it, hovered at its top edge.
void SelectFromEnd(CPInterface& screen, bool forward)
{
    const CPInterface::ElementList& buttons = screen.GetButtonList();
    const std::size_t end = forward ? 0 : buttons.size() - 1;
    if (CPWindow* button = buttons[end].Get(); IsUsable(button))
    {
        screen.HoverAt(button->GetX() + 1.0f, button->GetY() + 1.0f);
        return;
    }
    for (std::size_t step = 1; step < buttons.size(); ++step)
    {
        if (CPWindow* button = ButtonAt(buttons, end, step, forward); IsUsable(button))
        {
            screen.HoverAt(button->GetX() + 2.0f, button->GetY());
            return;
        }
    }
}

void SelectButton(CPInterface& screen, bool forward)
{
    if (!screen.IsScreenActive() || screen.GetButtonList().empty())
        return;
    const std::size_t index = CurrentButtonIndex(screen);
    if (index < screen.GetButtonList().size())
        SelectFromCurrent(screen, index, forward);
    else
        SelectFromEnd(screen, forward);
}

// The listed screens, held by serial, so a screen that ends while others are
// served is skipped.
std::vector<CPWeakRef<CPInterface>> ListedScreens()
{
    return {g_InterfaceList().begin(), g_InterfaceList().end()};
}

} // namespace

void CPInterface::Update()
{
    CPRenderObject* mesh = GetScreenMesh();
    if (mesh == nullptr)
        return;
    std::vector<CPRenderVertex> vertices;
    std::vector<CPRenderIndex> indices;
    for (const ElementRef& reference : m_drawList)
    {
        const CPWindow* element = reference.Get();
        if (element == nullptr || !element->IsVisible())
            continue;
        AppendQuad(*element, vertices, indices);
    }
    mesh->SetGeometry(std::move(vertices), std::move(indices));
}

void CPInterface::OnMouseMove(float x, float y)
{
    m_mouseX = x;
    m_mouseY = y;
    CPGameObject* cursor = GetCursorObject();
    if (!m_screenActive || cursor == nullptr)
        return;
    cursor->SetPosition(x, y, 0.0f);
    cursor->UpdateTransforms();
    TrackHover(*this, x, y, true);
}

void CPInterface::HoverAt(float x, float y)
{
    TrackHover(*this, x, y, false);
}

void CPInterface::SelectNextButton()
{
    SelectButton(*this, true);
}

void CPInterface::SelectPreviousButton()
{
    SelectButton(*this, false);
}

void BroadcastMouseMove(float x, float y)
{
    SendInterfaceEvent(kMouseMoveCommand, TwoDecimals(ScreenFraction(x, g_ScreenWidth)) + "," +
                                              TwoDecimals(ScreenFraction(y, g_ScreenHeight)));
    for (const CPWeakRef<CPInterface>& screen : ListedScreens())
    {
        if (CPInterface* live = screen.Get())
            live->OnMouseMove(x, y);
    }
}

void SelectNextButtonAll()
{
    for (const CPWeakRef<CPInterface>& screen : ListedScreens())
    {
        if (CPInterface* live = screen.Get())
            live->SelectNextButton();
    }
}

void SelectPreviousButtonAll()
{
    for (const CPWeakRef<CPInterface>& screen : ListedScreens())
    {
        if (CPInterface* live = screen.Get())
            live->SelectPreviousButton();
    }
}
