#pragma once
// A group of volume clouds that a weather state shows, read from a cloud set
// file. The set owns its clouds.
//
// Cloud set file (see SkyTextLines for the line format): base position x y z;
// set value 1 (float); set value 2 (int); set vector x y z; set value 3
// (float); cloud count; then per cloud 5 lines: cloud file name; local
// position x y z; scale; rotation angle (radians); weight.

#include "DynamicSky/PCloud.h"
#include "platform/d3dx/D3DX9Math.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class SkyTextLines;

class CPCloudSet
{
public:
    // At most this many clouds are kept; further blocks are not read.
    static constexpr std::size_t kMaxClouds = 64;

    struct WeightedCloud
    {
        std::unique_ptr<CPCloud> cloud;
        float weight = 0.0f;
    };

    CPCloudSet() = default;
    virtual ~CPCloudSet() = default;
    CPCloudSet(const CPCloudSet&) = delete;
    CPCloudSet& operator=(const CPCloudSet&) = delete;

    // Reads "Data\Clouds\" + name; for each cloud block loads the named cloud
    // file with the block's scale and angle, and places the cloud at its local
    // position + the base position. A missing file leaves the set empty; a
    // cloud block cut short by the end of the file is dropped.
    void Load(const std::string& name);

    // shown = show, hidden = !show; every cloud starts fading in or out
    // (CPCloud::StartFade).
    void SetVisible(bool show, bool restart);
    // The set that a weather change brings in: fade mark cleared, every cloud
    // placed at its local position + the base position, then
    // SetVisible(true, true).
    void StartFadeIn();
    // The set that a weather change takes away: SetVisible(false, false).
    void StartFadeOut();

    // Fades every cloud toward its target at 255 / fadeTime per second of
    // `step` (at once when fadeTime <= 0). A hidden set whose clouds are all
    // clear gets its fade mark.
    void Update(float step, float fadeTime);

    const std::vector<WeightedCloud>& GetClouds() const { return m_clouds; }
    const std::vector<CPCloud*>& GetCloudPointers() const { return m_cloudPointers; }
    const D3DXVECTOR3& GetBasePosition() const { return m_basePosition; }
    float GetValue1() const { return m_value1; }
    int GetValue2() const { return m_value2; }
    const D3DXVECTOR3& GetVector() const { return m_vector; }
    float GetValue3() const { return m_value3; }
    bool IsShown() const { return m_shown; }
    bool IsHidden() const { return m_hidden; }
    // True once a hidden set has faded out completely.
    bool HasFadeMark() const { return m_fadeMark; }

private:
    bool ReadCloud(SkyTextLines& lines);

    std::vector<WeightedCloud> m_clouds;
    std::vector<CPCloud*> m_cloudPointers;
    D3DXVECTOR3 m_basePosition;
    float m_value1 = 0.0f;
    int m_value2 = 0;
    D3DXVECTOR3 m_vector;
    float m_value3 = 0.0f;
    bool m_shown = false;
    bool m_hidden = false;
    bool m_fadeMark = false;
};
