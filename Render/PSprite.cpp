/*
 * Builds a textured square of four vertices and six indices that faces the current camera. The
 * counts, IsVisible and Fill all go through PendingVisibility, which tests once and keeps the
 * answer, with the colour the test may set, until Fill consumes it or g_FrameCounter changes. Fill
 * then places the corners with the camera's rotation and the owner's position, runs the vertex
 * effects over them and writes the indices.
 */
#include "Render/PSprite.h"

#include "Render/PBaseCamera.h"
#include "Render/RenderVertexTransform.h"
#include "core/GeometryHelpers.h"
#include "core/Globals.h"
#include "core/Int32Conversion.h"
#include "core/PGameObject.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
// Limits above this (and below 0) hide the sprite.
constexpr float kHiddenLimit = -0.1f;
constexpr float kEdgeFade = 0.7f;
constexpr float kByteScale = 255.0f;

// The grey level in all four bytes, clamped to 0..255.
D3DCOLOR Grey(double level)
{
    const auto byte = static_cast<D3DCOLOR>(std::clamp(TruncateToInt32(level), 0, 255));
    return (byte << 24) | (byte << 16) | (byte << 8) | byte;
}

D3DXMATRIX InverseViewMatrix()
{
    D3DXMATRIX inverse;
    D3DXMatrixIdentity(&inverse);
    // D3DXMatrixInverse returns null for a matrix without an inverse; the identity then stands in,
    // as it does without a camera.
    if (g_CurrentCamera != nullptr &&
        D3DXMatrixInverse(&inverse, nullptr, &g_CurrentCamera->GetViewMatrix()) == nullptr)
        D3DXMatrixIdentity(&inverse);
    return inverse;
}

D3DXVECTOR3 Translation(const D3DXMATRIX& matrix)
{
    return {matrix._41, matrix._42, matrix._43};
}

// The unit vector, or the zero vector for one without length.
D3DXVECTOR3 Unit(const D3DXVECTOR3& vector)
{
    const float length = D3DXVec3Length(&vector);
    return length > 0.0f ? vector / length : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}
} // namespace

CPSprite::CPSprite(float size) : m_size(size) {}

CPSprite::~CPSprite() = default;

unsigned int CPSprite::GetInstanceSize() const
{
    return sizeof(CPSprite);
}

std::string CPSprite::GetTypeName() const
{
    return "CPSprite";
}

int CPSprite::GetVertexCount()
{
    return PendingVisibility() ? kVertexCount : 0;
}

int CPSprite::GetIndexCount()
{
    return PendingVisibility() ? kIndexCount : 0;
}

bool CPSprite::IsVisible()
{
    return PendingVisibility();
}

// The result of this frame's test: made once by the first asker and kept
// until the fill has used it (or the frame is over).
bool CPSprite::PendingVisibility()
{
    // m_tested is needed beside the frame number: it is false before the first test and after a
    // fill, even when the stored frame equals the counter.
    if (m_tested && m_testedFrame == g_FrameCounter)
        return m_visible;
    m_tested = true;
    m_testedFrame = g_FrameCounter;
    m_visible = TestVisibility();
    return m_visible;
}

bool CPSprite::TestVisibility()
{
    if (GetOwner() == nullptr)
        return false;
    if (m_limit < 0.0f)
    {
        // A limit of -0.05 hides the sprite, while -0.5 gives 127.5, cut to 127, so the colour is
        // 0x7F7F7F7F.
        if (m_limit > kHiddenLimit)
            return false;
        m_colour = Grey(-m_limit * kByteScale);
        return true;
    }
    // A limit of 0 shows the sprite from all sides and leaves m_colour as it was last set.
    if (m_limit == 0.0f)
        return true;
    return TestCone();
}

bool CPSprite::TestCone()
{
    // The translation of the inverse view matrix is the camera's position. Dropping z keeps a
    // difference in height out of the direction to the eye; a camera straight above the owner
    // gives the zero vector, whose dot product of 0 counts as a right angle.
    D3DXVECTOR3 toEye = Translation(InverseViewMatrix()) - OwnerPosition();
    toEye.z = 0.0f;
    const D3DXVECTOR3 eyeDirection = Unit(toEye);
    const D3DXVECTOR3 facing = Unit(DirectionInWorld());
    const double angle = std::fabs(SafeAcos(D3DXVec3Dot(&eyeDirection, &facing)));
    if (!(angle <= m_limit)) // also for NaN
        return false;
    // The limit is above 0 here, so the division is defined. The grey falls from 255 on the axis
    // through 165 at half the limit to 76 at the edge, where 30 percent of 255 is left.
    m_colour = Grey((1.0 - (angle / m_limit) * kEdgeFade) * kByteScale);
    return true;
}

D3DXVECTOR3 CPSprite::OwnerPosition() const
{
    const CPGameObject* owner = GetOwner();
    return owner != nullptr ? Translation(owner->GetWorldMatrix()) : D3DXVECTOR3(0, 0, 0);
}

// The facing direction turned by the rotation of the owner's root object.
D3DXVECTOR3 CPSprite::DirectionInWorld() const
{
    CPRefPtrT<CPGameObject> root = GetOwner();
    if (!root.IsSet())
        return m_direction;
    // Climbs to the topmost parent; the rotations of the owner and of objects in between do not
    // turn the direction.
    while (CPRefPtrT<CPGameObject> parent = root->GetParent())
        root = parent;
    D3DXMATRIX rotation;
    D3DXMatrixRotationQuaternion(&rotation, &root->GetRotation());
    return TransformPoint(rotation, m_direction);
}

void CPSprite::Fill(CPRenderVertex* vertices, CPRenderIndex* indices, int baseIndex, int)
{
    const bool visible = PendingVisibility();
    // Cleared even for a hidden sprite, so the next question in this frame runs a new test instead
    // of reusing a spent answer.
    m_tested = false;
    if (!visible)
        return;
    WriteCorners(vertices);
    // The effects work in place and in list order, so each sees the corners as the one before left
    // them.
    for (const auto& effect : m_effects)
        effect->Apply(vertices, vertices, kVertexCount);
    // Two triangles share the diagonal from corner 0 to corner 2. With a baseIndex of 8 the
    // indices are 8, 10, 9 and 8, 11, 10.
    const int order[kIndexCount] = {0, 2, 1, 0, 3, 2};
    for (int k = 0; k < kIndexCount; ++k)
        indices[k] = static_cast<CPRenderIndex>(baseIndex + order[k]);
}

// The square in the camera's view plane through the owner, turned by the
// angle about the view axis.
D3DXMATRIX CPSprite::CornerMatrix() const
{
    D3DXMATRIX billboard = InverseViewMatrix();
    const D3DXVECTOR3 position = OwnerPosition();
    billboard._41 = position.x;
    billboard._42 = position.y;
    billboard._43 = position.z;
    D3DXMATRIX turn;
    D3DXMatrixRotationZ(&turn, m_angle);
    // With row vectors the left matrix acts first: the corners turn within their own plane and are
    // then swung toward the camera and moved to the owner. The other order would turn them about
    // the world's z axis, position included.
    return turn * billboard;
}

void CPSprite::WriteCorners(CPRenderVertex* vertices) const
{
    const D3DXMATRIX matrix = CornerMatrix();
    // Corners run around the square, so 0 and 2 are opposite and take the two texture coordinate
    // pairs given to SetCorners.
    const struct
    {
        float x, y, u, v;
    } corners[kVertexCount] = {{-m_size, -m_size, m_uA, m_vA},
                               {m_size, -m_size, m_uB, m_vA},
                               {m_size, m_size, m_uB, m_vB},
                               {-m_size, m_size, m_uA, m_vB}};
    for (int i = 0; i < kVertexCount; ++i)
    {
        CPRenderVertex corner;
        corner.position = TransformPoint(matrix, D3DXVECTOR3(corners[i].x, corners[i].y, 0.0f));
        corner.diffuse = m_colour;
        corner.texture0 = D3DXVECTOR2(corners[i].u, corners[i].v);
        vertices[i] = corner;
    }
}

CPRefPtrT<CPRenderNode> CPSprite::CopyFor(CPGameObject* owner) const
{
    // The pending test is not copied, so the copy makes its own for its new owner.
    auto* copy = new CPSprite(m_size);
    copy->SetOwner(owner);
    copy->m_material = m_material;
    copy->m_angle = m_angle;
    copy->m_colour = m_colour;
    copy->SetCorners(m_uA, m_vA, m_uB, m_vB);
    copy->SetDirection(m_direction, m_limit);
    copy->m_effects = CloneVertexEffects(m_effects);
    return copy;
}

void CPSprite::SetOwner(CPGameObject* owner)
{
    m_owner = owner;
}

CPGameObject* CPSprite::GetOwner() const
{
    return m_owner.Get();
}

void CPSprite::SetMaterial(CPRefPtrT<CPMaterial> material)
{
    m_material = material.Get();
}

void CPSprite::SetDirection(const D3DXVECTOR3& direction, float limit)
{
    m_direction = direction;
    m_limit = limit;
}

void CPSprite::SetCorners(float uA, float vA, float uB, float vB)
{
    m_uA = uA;
    m_vA = vA;
    m_uB = uB;
    m_vB = vB;
}

void CPSprite::AddVertexEffect(std::unique_ptr<CPVertexEffect> effect)
{
    AppendVertexEffect(m_effects, std::move(effect));
}
