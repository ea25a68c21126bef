#pragma once
// The sky description file ("Data\Clouds\" + name): a header of 15 lines,
// the keyframe blocks, the sky layer blocks and one line per cloud set, each
// line a label and its values (see SkyTextLines). Read whole and checked
// before the sky uses any of it: counts beyond the limits below, a number
// beyond SkyDescriptionLines::kMaxMagnitude, a keyframe shorter than
// kMinKeyframeDuration, or a text that ends before its counts are met,
// refuse the description.
//
// Header: time scale; start keyframe; dome radius; dome height factor; dome
// segments N; dome centre x y z; dome texture; dome effect; gradient stops S;
// keyframe count K; sky layer count L; first and second layer effect; cloud
// set count; weather list file.
// Sky layer block: orbit axis x y z; quad half-size; orbit radius; phase in
// degrees; texture count T; T texture names.

#include "DynamicSky/PSkyKeyframe.h"
#include "platform/d3dx/D3DX9Math.h"

#include <string>
#include <vector>

class SkyDescriptionLines;

class CPSkyDescription
{
public:
    // The dome must fit the vertex object's buffers: N / 4 + 1 rings of N + 1
    // vertices and 6 x N / 4 x N indices.
    static constexpr int kMinSegments = 4;
    static constexpr int kMaxSegments = 200;
    static constexpr int kMaxKeyframes = 64;
    static constexpr int kMaxLayers = 16;
    static constexpr int kMaxLayerTextures = 16;
    static constexpr int kMaxCloudSets = 32;
    static constexpr float kMaxTimeScale = 1000.0f;
    // A keyframe lasts no time (0 or less) or at least this long.
    static constexpr float kMinKeyframeDuration = 0.01f;

    struct Layer
    {
        D3DXVECTOR3 axis;
        float halfSize = 0.0f;
        float orbitRadius = 0.0f;
        // Radians.
        float phase = 0.0f;
        std::vector<std::string> textures;
    };

    virtual ~CPSkyDescription() = default;

    // Reads the named description. Empty when it was read and accepted;
    // otherwise why it was not (kMissing when the file cannot be read).
    static constexpr const char* kMissing = "missing";

    std::string Read(const std::string& name);

    float timeScale = 4.0f;
    int startKeyframe = 0;
    float domeRadius = 0.0f;
    float domeHeightFactor = 0.0f;
    int domeSegments = 0;
    D3DXVECTOR3 domeCentre;
    std::string domeTexture;
    std::string domeEffect;
    int gradientStops = 0;
    std::string layerEffects[2];
    std::string weatherList;
    std::vector<CPSkyKeyframe> keyframes;
    std::vector<Layer> layers;
    std::vector<std::string> cloudSets;

private:
    std::string ReadHeader(SkyDescriptionLines& lines, int& keyframeCount, int& layerCount,
                           int& cloudSetCount);
    std::string CheckDome() const;
    std::string CheckDurations() const;
    std::string ReadLayer(SkyDescriptionLines& lines);
};
