#pragma once
// A camera-facing square drawn at its owner's position. A sprite with a
// facing direction is seen only within a cone around it and fades toward the
// cone's edge; a negative visibility limit gives a fixed grey instead (or
// hides the sprite when it lies above -0.1).
//
// The visibility test that the counts make is kept for the fill of the same
// frame, so the fill never writes more than the counts promised, however the
// camera moves in between.

#include "Render/PMaterial.h"
#include "Render/PRenderNode.h"
#include "Render/PVertexEffect.h"
#include "core/PHeldRef.h"
#include "core/PWeakRef.h"
#include "platform/d3dx/D3DX9Math.h"

#include <memory>
#include <string>

class CPSprite : public CPRenderNode
{
public:
    static constexpr int kVertexCount = 4;
    static constexpr int kIndexCount = 6;

    // `size` is half the edge of the square.
    explicit CPSprite(float size);
    ~CPSprite() override;
    CPSprite(const CPSprite&) = delete;
    CPSprite& operator=(const CPSprite&) = delete;

    unsigned int GetInstanceSize() const override;
    std::string GetTypeName() const override;

    bool IsShared() const override { return false; }
    void SetShared(bool) override {}
    // 4 and 6 when visible, else 0 and 0.
    int GetVertexCount() override;
    int GetIndexCount() override;
    void Fill(CPRenderVertex* vertices, CPRenderIndex* indices, int baseIndex, int unused) override;
    void CopyIndices(CPRenderIndex*, int, int&, int&) override {}
    CPRefPtrT<CPMaterial> GetMaterial() const override { return m_material.Ref(); }
    // A sprite with the same size, angle, colour, corners, direction, limit,
    // material and a clone of each effect, drawn at `owner`.
    CPRefPtrT<CPRenderNode> CopyFor(CPGameObject* owner) const override;

    // The visibility test against g_CurrentCamera (the identity view when
    // there is none). Recomputes the colour; the result is kept for the fill.
    bool IsVisible();

    // Not referenced; reads as none once it has ended.
    void SetOwner(CPGameObject* owner);
    CPGameObject* GetOwner() const;
    void SetMaterial(CPRefPtrT<CPMaterial> material);
    // The facing direction in the root object's space and the half angle of
    // the cone (radians); see the class comment for limits of 0 and below.
    void SetDirection(const D3DXVECTOR3& direction, float limit);
    const D3DXVECTOR3& GetDirection() const { return m_direction; }
    float GetVisibilityLimit() const { return m_limit; }
    // Texture coordinates of the first corner and of the opposite one.
    void SetCorners(float uA, float vA, float uB, float vB);
    float GetSize() const { return m_size; }
    void SetSize(float size) { m_size = size; }
    // Rotation of the square about the view axis, radians.
    float GetAngle() const { return m_angle; }
    void SetAngle(float angle) { m_angle = angle; }
    D3DCOLOR GetColour() const { return m_colour; }
    void SetColour(D3DCOLOR colour) { m_colour = colour; }

    void AddVertexEffect(std::unique_ptr<CPVertexEffect> effect);
    bool HasEffects() const { return !m_effects.empty(); }
    const CPVertexEffectList& GetEffects() const { return m_effects; }

private:
    bool TestVisibility();
    bool TestCone();
    bool PendingVisibility();
    D3DXVECTOR3 OwnerPosition() const;
    D3DXVECTOR3 DirectionInWorld() const;
    D3DXMATRIX CornerMatrix() const;
    void WriteCorners(CPRenderVertex* vertices) const;

    CPVertexEffectList m_effects;
    CPWeakRef<CPGameObject> m_owner;
    CPHeldRef<CPMaterial> m_material;
    float m_size;
    float m_angle = 0.0f;
    D3DCOLOR m_colour = 0xFFFFFFFF;
    float m_uA = 0.0f;
    float m_vA = 0.0f;
    float m_uB = 1.0f;
    float m_vB = 1.0f;
    D3DXVECTOR3 m_direction;
    float m_limit = 0.0f;
    bool m_tested = false;
    bool m_visible = true;
    int m_testedFrame = 0; // g_FrameCounter when the pending test was made
};
