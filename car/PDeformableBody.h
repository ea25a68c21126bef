#pragma once
// The dents of a car's body. Build prepares the car's visual once: the
// vertices of the visual and of its owner's parts (wheels "w0" to "w3" and
// "w0d" to "w3d" excepted) are listed, coincident ones gathered into vertex
// groups and neighbouring groups into part boxes of the visual, each with a
// box around it. Deform tilts the normals of every part box a short ray from
// the contact meets and marks its vertices with a dent colour; positions never
// move. A part box soaks up hits until their summed strength reaches 1.0.
//
// The part boxes' groups hold numbers into this body's vertex list; each entry
// names a visual by weak reference and a vertex by its index, checked on use,
// so a visual that ends or whose arrays change is never written through.

#include "Render/PRenderObject.h"
#include "core/PWeakRef.h"
#include "platform/d3dx/D3DX9Math.h"

#include <string_view>
#include <vector>

class CPGameObject;

class CPDeformableBody
{
public:
    // Vertices closer than this to a group's first vertex join the group.
    static constexpr float kGroupDistance = 0.1f;
    // Groups whose first vertices are closer than this to a part box's first
    // group join the part box.
    static constexpr float kPartDistance = 0.3f;
    // A part box narrower than this (from minimum to maximum corner) gets a
    // cube of kSmallHalfExtent around the middle of its members.
    static constexpr float kSmallPartSpan = 0.4f;
    static constexpr float kSmallHalfExtent = 0.3f;
    // Hits of this strength or weaker dent nothing.
    static constexpr float kMinimumStrength = 0.01f;
    // A part box whose weight reached this neither dents nor moves.
    static constexpr float kFullWeight = 1.0f;
    static constexpr float kRayLength = 1.7f;
    // Each of the three tilt angles lies within -/+ this (radians).
    static constexpr float kMaximumTilt = 0.05f;
    static constexpr D3DCOLOR kDentColour = 0x96FFFFFF;
    static constexpr D3DCOLOR kPlainColour = 0xFFFFFFFF;

    struct VertexRef
    {
        CPWeakRef<CPRenderObject> visual;
        int index = 0;
    };

    // Prepares the visual: its boxes-follow flag set, its part boxes replaced
    // by new ones at weight 0, the listed vertices made opaque white. The boxes
    // are placed with the owner's world matrix at once.
    void Build(CPRenderObject& visual);
    // Dents the part boxes that hold `point` or that the ray from it along
    // the unit `direction` meets within kRayLength, with their placement from
    // the last frame update. Nothing before Build, once the visual has ended, when its
    // boxes-follow flag is clear, or for a strength not above kMinimumStrength.
    void Deform(const D3DXVECTOR3& point, const D3DXVECTOR3& direction, float strength);

    // The visual while it lives, else null.
    CPRenderObject* GetVisual() const { return m_visual.Get(); }
    const std::vector<VertexRef>& GetVertices() const { return m_vertices; }

    // True for the names of the wheel parts, which never dent.
    static bool IsWheelName(std::string_view name);

private:
    static bool IsMet(const CPOrientedBox& box, const D3DXVECTOR3& point,
                      const D3DXVECTOR3& direction);
    void ListVertices(CPRenderObject& visual);
    void ListVerticesOf(CPRenderObject& visual);
    void MakePartBoxes(CPRenderObject& visual);
    CPPartBox MakePartBox(std::vector<std::vector<int>> groups) const;
    void Dent(const CPPartBox& part) const;
    CPRenderVertex* VertexOf(const VertexRef& ref) const;
    D3DXVECTOR3 PositionOf(int entry) const;

    CPWeakRef<CPRenderObject> m_visual;
    std::vector<VertexRef> m_vertices;
};
