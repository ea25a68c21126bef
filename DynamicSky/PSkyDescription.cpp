/*
 * Turns a sky description text into checked members. Read lets ReadHeader fetch the counts, then
 * uses them to size the keyframes and drive the layer and cloud set loops. The methods share one
 * SkyDescriptionLines, so the order of the reads must match the order of the lines. A refusal
 * travels back as a non-empty string, and the first reason found is the one returned; the members
 * may then hold part of the text.
 */
#include "DynamicSky/PSkyDescription.h"

#include "DynamicSky/SkyDescriptionLines.h"
#include "DynamicSky/SkyTextLines.h"

#include <cmath>

namespace
{

bool Within(int value, int lowest, int highest)
{
    return value >= lowest && value <= highest;
}

D3DXVECTOR3 Normalised(const D3DXVECTOR3& axis)
{
    // An axis of zero length has no direction, so it becomes (0, 0, 1).
    D3DXVECTOR3 unit(0.0f, 0.0f, 1.0f);
    if (D3DXVec3LengthSq(&axis) > 0.0f)
        D3DXVec3Normalize(&unit, &axis);
    return unit;
}

} // namespace

std::string CPSkyDescription::Read(const std::string& name)
{
    SkyTextLines text;
    if (!text.Open(name))
        return kMissing;
    SkyDescriptionLines lines(text);
    int keyframeCount = 0;
    int layerCount = 0;
    int cloudSetCount = 0;
    std::string refused = ReadHeader(lines, keyframeCount, layerCount, cloudSetCount);
    if (!refused.empty())
        return refused;
    // ReadHeader has held the count within 0..kMaxKeyframes, so the cast cannot turn a negative
    // number into a huge size.
    keyframes.resize(static_cast<std::size_t>(keyframeCount));
    for (CPSkyKeyframe& keyframe : keyframes)
        keyframe.Read(lines, gradientStops, layerCount);
    for (int i = 0; i < layerCount && refused.empty(); ++i)
        refused = ReadLayer(lines);
    // Runs even after a refused layer, but the checks below are skipped then, so the layer's
    // reason stands.
    for (int i = 0; i < cloudSetCount; ++i)
        cloudSets.push_back(lines.ReadName());
    if (refused.empty() && lines.IsCutShort())
        refused = "the text ends before its counts are met";
    if (refused.empty() && lines.IsOutOfRange())
        refused = "a number beyond the range of a sky";
    if (refused.empty())
        refused = CheckDurations();
    // A start keyframe outside the list falls back to the first instead of refusing the text. With
    // no keyframes the index is still 0.
    if (startKeyframe < 0 || startKeyframe >= keyframeCount)
        startKeyframe = 0;
    return refused;
}

std::string CPSkyDescription::ReadHeader(SkyDescriptionLines& lines, int& keyframeCount,
                                         int& layerCount, int& cloudSetCount)
{
    timeScale = lines.ReadFloat();
    startKeyframe = lines.ReadInt();
    domeRadius = lines.ReadFloat();
    domeHeightFactor = lines.ReadFloat();
    domeSegments = lines.ReadInt();
    domeCentre = lines.ReadVector();
    domeTexture = lines.ReadName();
    domeEffect = lines.ReadName();
    gradientStops = lines.ReadInt();
    keyframeCount = lines.ReadInt();
    layerCount = lines.ReadInt();
    layerEffects[0] = lines.ReadName();
    layerEffects[1] = lines.ReadName();
    cloudSetCount = lines.ReadInt();
    weatherList = lines.ReadName();
    if (lines.IsCutShort())
        return "the header is cut short";
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(timeScale >= 0.0f && timeScale <= kMaxTimeScale))
        return "time scale out of range";
    if (!Within(keyframeCount, 0, kMaxKeyframes))
        return "keyframe count out of range";
    if (!Within(layerCount, 0, kMaxLayers))
        return "sky layer count out of range";
    if (!Within(cloudSetCount, 0, kMaxCloudSets))
        return "cloud set count out of range";
    return CheckDome();
}

// Every gradient interval must span at least one ring.
std::string CPSkyDescription::CheckDome() const
{
    if (!Within(domeSegments, kMinSegments, kMaxSegments))
        return "dome segments out of range";
    // With 40 segments there are 11 rings and 10 steps between them, so at most 11 stops fit; 4
    // segments still allow 2.
    if (!Within(gradientStops, 2, domeSegments / 4 + 1))
        return "gradient stops out of range";
    return {};
}

// A keyframe as short as a millionth of a second would change the sky at
// rates no float holds.
std::string CPSkyDescription::CheckDurations() const
{
    for (const CPSkyKeyframe& keyframe : keyframes)
    {
        // Durations of 0 or less pass, as CPSkyKeyframe::Rates gives zero rates for them; 0.005 is
        // refused.
        if (keyframe.duration > 0.0f && keyframe.duration < kMinKeyframeDuration)
            return "keyframe duration out of range";
    }
    return {};
}

std::string CPSkyDescription::ReadLayer(SkyDescriptionLines& lines)
{
    Layer layer;
    layer.axis = Normalised(lines.ReadVector());
    layer.halfSize = lines.ReadFloat();
    layer.orbitRadius = lines.ReadFloat();
    layer.phase = lines.ReadFloat() * CPSkyKeyframe::kDegreesToRadians;
    const int textureCount = lines.ReadInt();
    // A refused layer is not stored and its names stay unread, so the caller must stop reading
    // layers: the next line read would not start a block.
    if (!Within(textureCount, 0, kMaxLayerTextures))
        return "sky layer texture count out of range";
    for (int i = 0; i < textureCount; ++i)
        layer.textures.push_back(lines.ReadName());
    layers.push_back(std::move(layer));
    return {};
}
