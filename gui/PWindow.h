#pragma once
// A textured rectangle of an interface screen, read from one window line of
// the screen file. Its quad is kept relative to its origin (x, y), the screen
// position of its top-left corner in pixels. It reports mouse hover to the
// command category "interface" and clicks to its screen's event receiver.
//
// The screen that owns the element is held by address and serial, so an
// element never reaches a screen that has ended.

#include "core/PObject.h"
#include "core/PRenderVertex.h"
#include "core/PWeakRef.h"

#include <array>
#include <cstdint>
#include <string>

class CPInterface;
class CPTextReader;

// The fields of a window line, taken without anchors.
struct CPWindowGeometry
{
    std::string name;
    float textureWidth = 0.0f;
    float textureHeight = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
    float du = 0.0f;
    float dv = 0.0f;
};

class CPWindow : public CPObject
{
public:
    using Vertices = std::array<CPRenderVertex, 4>;
    using Indices = std::array<CPRenderIndex, 6>;

    // Empty name, visible and enabled.
    explicit CPWindow(CPInterface* owner);
    ~CPWindow() override;
    CPWindow(const CPWindow&) = delete;
    CPWindow& operator=(const CPWindow&) = delete;

    unsigned int GetInstanceSize() const override;
    // "CPWindow".
    std::string GetTypeName() const override;

    virtual void SetEnabled(bool enabled);
    // True when the point lies on the quad, edges included.
    virtual bool HitTest(float px, float py) const;
    // Builds the quad from the record without anchors: x - 0.5, y - 0.5, the
    // texture rectangle divided by the texture size; the window becomes
    // visible.
    virtual void SetGeometry(const CPWindowGeometry& geometry);
    // Reads one window line from the reader and builds the quad.
    virtual bool Read(CPTextReader& reader, float textureWidth, float textureHeight);
    virtual const Vertices& GetVertices() const;
    virtual const Indices& GetIndices() const;
    virtual void SetVisible(bool visible);
    // The hover and click operations return true when the screen's quad
    // mesh must be rebuilt.
    virtual bool OnMouseOver(float px, float py);
    virtual bool OnMouseOut(float px, float py);
    virtual bool OnMouseDown(int button, float px, float py);
    virtual bool OnClick(int button, float px, float py);

    // The owning screen while it lives, else null.
    CPInterface* GetOwner() const;
    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    bool IsVisible() const { return m_visible; }
    bool IsEnabled() const { return m_enabled; }
    float GetX() const { return m_x; }
    float GetY() const { return m_y; }
    // The position, each coordinate bounded as ClampScreenCoordinate does.
    void SetPosition(float x, float y);
    std::uint32_t GetColour() const { return m_colour; }
    // The colour, also the diffuse colour of the quad's four vertices.
    void SetColour(std::uint32_t colour);
    // The quad (0, 0), (w, 0), (w, h), (0, h), its texture coordinates kept.
    void SetSize(float w, float h);
    float GetStretchedWidth() const { return m_stretchedWidth; }
    float GetStretchedHeight() const { return m_stretchedHeight; }

protected:
    CPWeakRef<CPInterface> m_owner;
    Vertices m_vertices{};
    Indices m_indices{0, 1, 2, 0, 2, 3};
    std::string m_name;
    bool m_visible = true;
    bool m_enabled = true;
    float m_x = 0.0f;
    float m_y = 0.0f;
    std::uint32_t m_colour = 0xFFFFFFFF;
    float m_stretchedWidth = 0.0f;
    float m_stretchedHeight = 0.0f;
};
