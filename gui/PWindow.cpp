/*
 * Builds a window's textured quad from a line of text or from ready geometry, and answers hit
 * tests and mouse events for it. The vertices are relative to the window's position, which
 * CPInterface::Update adds when it gathers the mesh. A move, resize or recolour therefore reaches
 * the mesh when the owning screen's Update runs, not at the call itself.
 */
#include "gui/PWindow.h"

#include "Render/SceneText.h"
#include "core/DecimalText.h"
#include "core/PTextReader.h"
#include "core/TextNumbers.h"
#include "gui/ElementEvents.h"
#include "gui/PInterface.h"
#include "gui/ScreenAnchor.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace
{

constexpr char kStretch[] = "stretch";
constexpr char kHidden[] = "false";
// Positions in window lines name pixel centres; the quad starts half a pixel
// before.
constexpr float kPixelCentre = 0.5f;
// Texture coordinates wrap; beyond this many repeats nothing more is drawn.
constexpr float kMaxTextureFraction = 65536.0f;

// Fields of a window line after its name.
enum Field : std::size_t
{
    kFieldX,
    kFieldY,
    kFieldW,
    kFieldH,
    kFieldU,
    kFieldV,
    kFieldDU,
    kFieldDV,
    kFieldVisible,
    kFieldAnchor,
};

// A texture rectangle in texture coordinates.
struct TextureRect
{
    float ua = 0.0f;
    float va = 0.0f;
    float ub = 0.0f;
    float vb = 0.0f;
};

// Texture pixels as a fraction of the texture's size; none of a texture
// without a size. Bounded, so a tiny size gives no infinite coordinate.
float TextureFraction(float pixels, float size)
{
    // Written as a negated test so that NaN is refused along with zero and negative sizes.
    if (!(size > 0.0f))
        return 0.0f;
    return std::clamp(ClampScreenCoordinate(pixels) / size, -kMaxTextureFraction,
                      kMaxTextureFraction);
}

TextureRect ToTextureRect(float textureWidth, float textureHeight, float u, float v, float du,
                          float dv)
{
    TextureRect rect;
    rect.ua = TextureFraction(u, textureWidth);
    rect.va = TextureFraction(v, textureHeight);
    // The far edge is the start plus the extent: u 32 and du 64 on a 256 wide texture give 0.125
    // to 0.375. A negative extent mirrors the texture.
    rect.ub = rect.ua + TextureFraction(du, textureWidth);
    rect.vb = rect.va + TextureFraction(dv, textureHeight);
    return rect;
}

// The quad (0, 0), (w, 0), (w, h), (0, h) at z 0 with the rectangle's corners.
void BuildQuad(CPWindow::Vertices& quad, float w, float h, const TextureRect& rect, D3DCOLOR colour)
{
    // HitTest reads left and top from corner 0, right from corner 1 and bottom from corner 2, so
    // this order must stay, here and in SetSize.
    const float corners[4][4] = {
        {0.0f, 0.0f, rect.ua, rect.va},
        {w, 0.0f, rect.ub, rect.va},
        {w, h, rect.ub, rect.vb},
        {0.0f, h, rect.ua, rect.vb},
    };
    for (std::size_t i = 0; i < quad.size(); ++i)
    {
        CPRenderVertex& vertex = quad[i];
        vertex = CPRenderVertex{};
        vertex.position = D3DXVECTOR3(corners[i][0], corners[i][1], 0.0f);
        vertex.diffuse = colour;
        vertex.texture0 = D3DXVECTOR2(corners[i][2], corners[i][3]);
    }
}

float FieldFloat(const std::vector<std::string>& fields, Field field)
{
    return TextToFloat(SceneField(fields, field));
}

} // namespace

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

bool CPWindow::HitTest(float px, float py) const
{
    // The edges count as inside, so a window at x 99.5 and 64 wide is hit from 99.5 to 163.5.
    // Visibility and the enabled state are not looked at; TrackHover checks them first.
    return m_x + m_vertices[0].position.x <= px && px <= m_x + m_vertices[1].position.x &&
           m_y + m_vertices[0].position.y <= py && py <= m_y + m_vertices[2].position.y;
}

void CPWindow::SetGeometry(const CPWindowGeometry& geometry)
{
    m_name = geometry.name;
    SetPosition(geometry.x - kPixelCentre, geometry.y - kPixelCentre);
    BuildQuad(m_vertices, ClampScreenCoordinate(geometry.w), ClampScreenCoordinate(geometry.h),
              ToTextureRect(geometry.textureWidth, geometry.textureHeight, geometry.u, geometry.v,
                            geometry.du, geometry.dv),
              m_colour);
    m_visible = true;
}

bool CPWindow::Read(CPTextReader& reader, float textureWidth, float textureHeight)
{
    std::string line;
    // The window is rebuilt even when no line was read; the caller learns of it only from the
    // result.
    const bool found = reader.ReadLine(line);
    const std::vector<std::string> words = SplitSceneFields(line, " ");
    m_name = SceneField(words, 0);
    const std::vector<std::string> fields = SplitSceneFields(SceneField(words, 1), ",");

    float x = FieldFloat(fields, kFieldX) - kPixelCentre;
    float y = FieldFloat(fields, kFieldY) - kPixelCentre;
    float w = ClampScreenCoordinate(FieldFloat(fields, kFieldW));
    float h = ClampScreenCoordinate(FieldFloat(fields, kFieldH));
    // A line with just the eight numbers skips the anchor and leaves m_visible as it was. With a
    // ninth field, any text but "false" makes the window visible.
    if (fields.size() > kFieldVisible)
    {
        m_visible = fields[kFieldVisible] != kHidden;
        const std::string& anchor = SceneField(fields, kFieldAnchor);
        if (anchor == kStretch)
        {
            // Only the size is stretched; x, y and the texture rectangle keep the line's values,
            // so the same piece of texture covers the new size.
            m_stretchedWidth = w = ClampScreenCoordinate(StretchWidth(w));
            m_stretchedHeight = h = ClampScreenCoordinate(StretchHeight(h));
        }
        else
            ApplyAnchor(x, y, anchor);
    }
    SetPosition(x, y);
    BuildQuad(m_vertices, w, h,
              ToTextureRect(textureWidth, textureHeight, FieldFloat(fields, kFieldU),
                            FieldFloat(fields, kFieldV), FieldFloat(fields, kFieldDU),
                            FieldFloat(fields, kFieldDV)),
              m_colour);
    return found;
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
    // False means that the mesh needs no rebuild. TrackHover then keeps the window as current
    // element for OnMouseMove but drops it for HoverAt.
    SendInterfaceEvent("mouse_window_over", m_name);
    return false;
}

bool CPWindow::OnMouseOut(float, float)
{
    SendInterfaceEvent("mouse_window_out", m_name);
    return false;
}

bool CPWindow::OnMouseDown(int, float, float)
{
    return false;
}

bool CPWindow::OnClick(int, float px, float py)
{
    // The point is tested here, so a click elsewhere sends nothing; the result is false either
    // way.
    if (HitTest(px, py))
        SendToScreenReceiver(GetOwner(), "window",
                             m_name + "," + TwoDecimals(px) + "," + TwoDecimals(py));
    return false;
}

void CPWindow::SetPosition(float x, float y)
{
    m_x = ClampScreenCoordinate(x);
    m_y = ClampScreenCoordinate(y);
}

void CPWindow::SetColour(std::uint32_t colour)
{
    // Kept as well as written to the vertices, because SetGeometry and Read rebuild the quad from
    // m_colour.
    m_colour = colour;
    for (CPRenderVertex& vertex : m_vertices)
        vertex.diffuse = colour;
}

void CPWindow::SetSize(float w, float h)
{
    const float width = ClampScreenCoordinate(w);
    const float height = ClampScreenCoordinate(h);
    const float corners[4][2] = {{0.0f, 0.0f}, {width, 0.0f}, {width, height}, {0.0f, height}};
    // Only positions change, so the old texture rectangle is spread over the new size.
    for (std::size_t i = 0; i < m_vertices.size(); ++i)
        m_vertices[i].position = D3DXVECTOR3(corners[i][0], corners[i][1], 0.0f);
}

CPInterface* CPWindow::GetOwner() const
{
    return m_owner.Get();
}
