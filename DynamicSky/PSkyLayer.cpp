#include "DynamicSky/PSkyLayer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

// Below this length (relative to the lengths involved) a rotation axis is
// taken as vanished.
constexpr float kVanishingLength = 1e-6f;
// Below this sine two unit vectors count as parallel or opposite.
constexpr float kParallelSine = 1e-4f;
// Below this length a position has no direction that normalising can find.
constexpr float kTinyLength = 1e-20f;
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kQuarterTurn = kPi / 2.0f;

const D3DXVECTOR3 kUnitX{1.0f, 0.0f, 0.0f};
const D3DXVECTOR3 kUnitY{0.0f, 1.0f, 0.0f};
const D3DXVECTOR3 kUnitZ{0.0f, 0.0f, 1.0f};

float ClampedAcos(float cosine)
{
    return std::acos(std::clamp(cosine, -1.0f, 1.0f));
}

D3DXMATRIX Identity()
{
    D3DXMATRIX matrix;
    D3DXMatrixIdentity(&matrix);
    return matrix;
}

D3DXMATRIX RotationAbout(const D3DXVECTOR3& axis, float angle)
{
    D3DXMATRIX matrix;
    D3DXMatrixRotationAxis(&matrix, &axis, angle);
    return matrix;
}

// The rotation that turns unit vector `from` onto unit vector `to`. When they
// point the same way it is the identity; when they are opposite, a half turn
// about `halfTurnAxis`. Their cross product is rounding noise near those two
// cases, so it only gives the axis when it is clearly longer than that.
D3DXMATRIX TurnOnto(const D3DXVECTOR3& from, const D3DXVECTOR3& to, const D3DXVECTOR3& halfTurnAxis)
{
    D3DXVECTOR3 axis;
    D3DXVec3Cross(&axis, &from, &to);
    const float cosine = D3DXVec3Dot(&from, &to);
    if (D3DXVec3Length(&axis) > kParallelSine)
        return RotationAbout(axis, ClampedAcos(cosine));
    return cosine >= 0.0f ? Identity() : RotationAbout(halfTurnAxis, kPi);
}

D3DXVECTOR3 Transformed(const D3DXVECTOR3& point, const D3DXMATRIX& matrix)
{
    D3DXVECTOR3 result;
    D3DXVec3TransformCoord(&result, &point, &matrix);
    return result;
}

D3DXVECTOR3 Normalised(const D3DXVECTOR3& vector)
{
    D3DXVECTOR3 result;
    D3DXVec3Normalize(&result, &vector);
    return result;
}

// The roll about `toOrigin` that turns the quad's local z axis (after `facing`)
// onto the direction the layer's position gives; the identity when the layer
// stands straight above or below the origin.
D3DXMATRIX Roll(const D3DXVECTOR3& position, const D3DXVECTOR3& toOrigin, const D3DXMATRIX& facing)
{
    const D3DXVECTOR3 ground(-position.x, 0.0f, -position.z);
    if (D3DXVec3Length(&ground) <= kVanishingLength * D3DXVec3Length(&position))
        return Identity();
    const D3DXVECTOR3 across = Transformed(Normalised(ground), RotationAbout(kUnitY, kQuarterTurn));
    const D3DXVECTOR3 up = Normalised(Transformed(-position, RotationAbout(across, kQuarterTurn)));
    const D3DXVECTOR3 localZ = Transformed(kUnitZ, facing);
    return TurnOnto(localZ, up, toOrigin);
}

} // namespace

HRESULT CPSkyLayer::SetAxis(const D3DXVECTOR3& axis)
{
    const float length = D3DXVec3Length(&axis);
    if (!std::isfinite(length) || length <= kVanishingLength)
        return E_INVALIDARG;
    m_axis = Normalised(axis);
    m_orientation = TurnOnto(kUnitZ, m_axis, kUnitX);
    return S_OK;
}

void CPSkyLayer::SetEffectNames(const std::string& name0, const std::string& name1)
{
    m_effectNames = {name0, name1};
}

void CPSkyLayer::AddTexture(const std::string& name)
{
    m_textureNames.push_back(name);
}

HRESULT CPSkyLayer::SelectEffect(int index)
{
    if (index < 0 || index >= kEffectCount)
        return E_INVALIDARG;
    m_effectIndex = index;
    return SetEffect(m_effectNames[static_cast<std::size_t>(index)]);
}

HRESULT CPSkyLayer::NextTexture()
{
    if (m_textureNames.empty())
        return S_FALSE;
    ++m_textureIndex;
    if (m_textureIndex >= static_cast<int>(m_textureNames.size()))
        m_textureIndex = 0;
    return LoadCurrentTexture();
}

HRESULT CPSkyLayer::LoadCurrentTexture()
{
    if (m_textureIndex < 0 || m_textureIndex >= static_cast<int>(m_textureNames.size()))
        return S_FALSE;
    return SetTexture(m_textureNames[static_cast<std::size_t>(m_textureIndex)]);
}

void CPSkyLayer::SetAlpha(int alpha)
{
    const auto clamped = static_cast<D3DCOLOR>(std::clamp(alpha, 0, kMaxAlpha));
    for (Vertex& vertex : GetWorkingVertices())
        vertex.diffuse = (clamped << 24) | kQuadColourRgb;
}

HRESULT CPSkyLayer::Build(float halfSize)
{
    const float s = halfSize;
    const VertexList quad = {
        {-s, 0.0f, -s, 1.0f, 1.0f, 1.0f, kQuadColour, 0, 0.0f, 0.0f, 0.0f, 0.0f},
        {s, 0.0f, -s, 1.0f, 1.0f, 1.0f, kQuadColour, 0, 1.0f, 0.0f, 0.0f, 0.0f},
        {s, 0.0f, s, 1.0f, 1.0f, 1.0f, kQuadColour, 0, 1.0f, 1.0f, 0.0f, 0.0f},
        {-s, 0.0f, s, 1.0f, 1.0f, 1.0f, kQuadColour, 0, 0.0f, 1.0f, 0.0f, 0.0f},
    };
    const HRESULT hr = SetGeometry(quad, {0, 1, 2, 0, 2, 3}, false);
    LoadCurrentTexture();
    SelectEffect(0);
    return hr;
}

D3DXVECTOR3 CPSkyLayer::OrbitPosition() const
{
    const D3DXMATRIX orbit = m_orientation * RotationAbout(m_axis, m_phase - m_angle + kPi);
    return Transformed(D3DXVECTOR3(m_orbitRadius, 0.0f, 0.0f), orbit);
}

D3DXMATRIX CPSkyLayer::WorldMatrix(const D3DXVECTOR3& position) const
{
    D3DXMATRIX scaling;
    D3DXMatrixScaling(&scaling, m_scale, m_scale, m_scale);
    D3DXMATRIX translation;
    D3DXMatrixTranslation(&translation, position.x, position.y, position.z);
    if (D3DXVec3Length(&position) <= kTinyLength)
        return scaling * translation;
    const D3DXVECTOR3 toOrigin = Normalised(-position);
    const D3DXMATRIX facing = TurnOnto(kUnitY, toOrigin, kUnitX);
    return scaling * facing * Roll(position, toOrigin, facing) * translation;
}

HRESULT CPSkyLayer::Update(float step)
{
    m_position = OrbitPosition();
    if (GetSourceVertices().empty())
        return E_FAIL;
    TransformVertices(WorldMatrix(m_position));
    const HRESULT uploaded = SetGeometry(GetSourceVertices(), GetIndices(), true);
    if (FAILED(uploaded))
        return uploaded;
    return Draw(step);
}
