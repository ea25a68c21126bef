#pragma once
// A textured quad of the sky (the sun or another body) on a circular orbit
// about the sky's origin, always facing the origin. The orbit is the point
// (radius, 0, 0) turned about (0, 0, 1) by phase - angle + pi and then by the
// orientation, which turns (0, 0, 1) onto the orbit axis. The sky sets the
// angle and the scale every frame before Update.

#include "DynamicSky/PVertexObject.h"

#include <array>
#include <string>
#include <vector>

class CPSkyLayer : public CPVertexObject
{
public:
    static constexpr int kEffectCount = 2;
    static constexpr float kRadiansPerDegree = 0.017453292f;
    static constexpr D3DCOLOR kQuadColour = 0xFF000014;
    static constexpr D3DCOLOR kQuadColourRgb = 0x00000014;
    static constexpr int kMaxAlpha = 255;

    CPSkyLayer() = default;

    // Places the quad on its orbit, turns it to face the origin, uploads it
    // and draws it. The draw status; E_FAIL before Build.
    virtual HRESULT Update(float step);

    // Normalises the axis and turns (0, 0, 1) onto it. A zero or non-finite
    // axis is refused (E_INVALIDARG) and leaves the layer as it was.
    HRESULT SetAxis(const D3DXVECTOR3& axis);
    void SetOrbitRadius(float radius) { m_orbitRadius = radius; }
    void SetPhase(float radians) { m_phase = radians; }
    void SetPhaseDegrees(float degrees) { m_phase = degrees * kRadiansPerDegree; }
    void SetAngle(float radians) { m_angle = radians; }
    void SetScale(float scale) { m_scale = scale; }

    void SetEffectNames(const std::string& name0, const std::string& name1);
    void AddTexture(const std::string& name);
    // Loads effect name `index` (0 or 1) as the main effect; another index is
    // refused (E_INVALIDARG) and changes nothing.
    HRESULT SelectEffect(int index);
    // Moves to the next texture name, back to the first after the last, and
    // loads it. Without texture names nothing changes (S_FALSE).
    HRESULT NextTexture();
    // Alpha of the quad's vertices (clamped to 0..255), red and green 0, blue 20.
    void SetAlpha(int alpha);
    // The quad of half-size `halfSize` in the plane y = 0, uploaded, with the
    // current texture and effect name 0. The geometry status.
    HRESULT Build(float halfSize);

    const D3DXVECTOR3& GetAxis() const { return m_axis; }
    // The world position of the last Update.
    const D3DXVECTOR3& GetPosition() const { return m_position; }
    float GetOrbitRadius() const { return m_orbitRadius; }
    const std::array<std::string, kEffectCount>& GetEffectNames() const { return m_effectNames; }
    int GetEffectIndex() const { return m_effectIndex; }
    float GetPhase() const { return m_phase; }
    float GetAngle() const { return m_angle; }
    float GetScale() const { return m_scale; }
    const std::vector<std::string>& GetTextureNames() const { return m_textureNames; }
    int GetTextureIndex() const { return m_textureIndex; }
    const D3DXMATRIX& GetOrientation() const { return m_orientation; }
    // The position the orbit gives for the current phase and angle.
    D3DXVECTOR3 OrbitPosition() const;
    // The world matrix that scales the quad, faces it to the origin from
    // `position` and moves it there.
    D3DXMATRIX WorldMatrix(const D3DXVECTOR3& position) const;

private:
    HRESULT LoadCurrentTexture();

    D3DXVECTOR3 m_axis{0.0f, 0.0f, 1.0f};
    D3DXVECTOR3 m_position{0.0f, 0.0f, 0.0f};
    float m_orbitRadius = 0.0f;
    std::array<std::string, kEffectCount> m_effectNames;
    int m_effectIndex = 0;
    float m_phase = 0.0f;
    float m_angle = 0.0f;
    float m_scale = 1.0f;
    std::vector<std::string> m_textureNames;
    int m_textureIndex = 0;
    D3DXMATRIX m_orientation{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                             0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
};
