#pragma once
// One volume cloud of a cloud set: points and puffs read from a cloud file,
// and the fade state the set drives. Transparency runs from 0 (opaque) to 255
// (clear).
//
// Cloud file (see SkyTextLines for the line format): a point count P, P lines
// of a point position x y z, a puff count Q, then per puff 5 lines: position
// x y z; two ints; a float; a point index; width and height. Then 8 lines of
// one float each: cloud value 2, cloud value 1, six colour values. Positions
// are multiplied by the scale and then rotated about z by the angle; the two
// puff sizes are multiplied by the scale.

#include "DynamicSky/PCloudPuff.h"
#include "platform/d3dx/D3DX9Math.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

class SkyTextLines;

class CPCloud
{
public:
    // At most this many points and puffs are kept; those beyond are read and
    // skipped, so the rest of the file still reads in place.
    static constexpr std::size_t kMaxPoints = 1024;
    static constexpr std::size_t kMaxPuffs = 1024;
    static constexpr float kOpaque = 0.0f;
    static constexpr float kClear = 255.0f;

    CPCloud() = default;
    virtual ~CPCloud() = default;
    CPCloud(const CPCloud&) = delete;
    CPCloud& operator=(const CPCloud&) = delete;

    // Stores the scale and the angle (radians), then reads "Data\Clouds\" +
    // name. A missing file leaves the cloud empty; a file cut short keeps
    // what was read in full before its end.
    void Load(const std::string& name, float scale, float angle);

    void SetLocalPosition(const D3DXVECTOR3& position) { m_localPosition = position; }
    // World position = local position + `base`.
    void PlaceAt(const D3DXVECTOR3& base);

    // Starts fading in (`show`) or out; with `restart` the transparency first
    // jumps to the other end. The target is 0 for a fade-in and 255 for a
    // fade-out. Both change marks are set.
    void StartFade(bool show, bool restart);
    // Moves the transparency toward the target by `amount` (not below 0);
    // when it gets there, the fade ends.
    void UpdateFade(float amount);
    void ClearChangeMarks();

    const std::vector<D3DXVECTOR3>& GetPoints() const { return m_points; }
    const std::vector<PCloudPuff>& GetPuffs() const { return m_puffs; }
    float GetTransparency() const { return m_transparency; }
    float GetTargetTransparency() const { return m_targetTransparency; }
    bool IsFadingOut() const { return m_fadingOut; }
    bool IsFadingIn() const { return m_fadingIn; }
    bool IsClear() const { return m_transparency >= kClear; }
    float GetValue1() const { return m_value1; }
    float GetValue2() const { return m_value2; }
    const std::array<float, 6>& GetColours() const { return m_colours; }
    const D3DXVECTOR3& GetWorldPosition() const { return m_worldPosition; }
    const D3DXVECTOR3& GetLocalPosition() const { return m_localPosition; }
    bool IsFadeChanged() const { return m_fadeChanged; }
    bool IsPlaceChanged() const { return m_placeChanged; }
    float GetScale() const { return m_scale; }
    float GetAngle() const { return m_angle; }

private:
    void ReadPoints(SkyTextLines& lines, const D3DXMATRIX& rotation);
    void ReadPuffs(SkyTextLines& lines, const D3DXMATRIX& rotation);
    void ReadValues(SkyTextLines& lines);
    D3DXVECTOR3 Place(const D3DXVECTOR3& position, const D3DXMATRIX& rotation) const;

    std::vector<D3DXVECTOR3> m_points;
    std::vector<PCloudPuff> m_puffs;
    float m_transparency = 0.0f;
    float m_targetTransparency = kClear;
    bool m_fadingOut = false;
    bool m_fadingIn = false;
    float m_value1 = 20.0f;
    float m_value2 = 20.0f;
    std::array<float, 6> m_colours{128.0f, 128.0f, 128.0f, 128.0f, 128.0f, 128.0f};
    D3DXVECTOR3 m_worldPosition;
    // Set when the fade or the place changed; cleared by whoever draws it.
    bool m_fadeChanged = false;
    bool m_placeChanged = false;
    float m_scale = 1.0f;
    float m_angle = 0.0f;
    D3DXVECTOR3 m_localPosition;
};
