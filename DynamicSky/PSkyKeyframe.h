#pragma once
// One keyframe of the sky's day cycle. The same record holds the per-second
// rates of change between two keyframes, the sky's current (interpolated)
// state and the grey colours an overcast weather blends towards.

#include <vector>

class SkyDescriptionLines;

class CPSkyKeyframe
{
public:
    // A colour of three components, 0..255.
    struct Colour
    {
        float r = 0.0f;
        float g = 0.0f;
        float b = 0.0f;
        bool operator==(const Colour&) const = default;
    };

    static constexpr float kDegreesToRadians = 0.017453292f;
    static constexpr float kFullTurn = 6.2831855f;

    virtual ~CPSkyKeyframe() = default;

    // Reads one keyframe block of a sky description with `stops` gradient
    // colours and `layers` sky layers. Effect indices are kept to 0 or 1 and
    // the tint channel to 0..2.
    void Read(SkyDescriptionLines& lines, int stops, int layers);

    // The per-second rates from `from` to `to` over `from`'s duration; all 0
    // when that duration is 0 or less. With `wrapAngles` the layer angles step
    // on through a full turn, from the last keyframe to the first.
    static CPSkyKeyframe Rates(const CPSkyKeyframe& from, const CPSkyKeyframe& to, bool wrapAngles);

    // The colours (gradient, light, ambient, colours 3 and 4, fog) advanced
    // by rates x step, each component kept within 0..255.
    void AdvanceColours(const CPSkyKeyframe& rates, float step);
    // Dome alpha (kept within 0..255), dome rotation and F1-F3.
    void AdvanceDome(const CPSkyKeyframe& rates, float step);
    // Layer angles and layer scales.
    void AdvanceLayers(const CPSkyKeyframe& rates, float step);

    // Each colour of `current` turned grey: with v its tint component,
    // (v - 20 but at least 0, the same, v).
    void MakeOvercastTarget(const CPSkyKeyframe& current);
    // Colours of `current` moved towards this record's by `fraction`.
    CPSkyKeyframe BlendColoursFrom(const CPSkyKeyframe& current, float fraction) const;

    std::vector<Colour> gradient;
    float duration = 0.0f;
    float spare = 0.0f;
    float domeRotation = 0.0f;
    float domeAlpha = 0.0f;
    std::vector<float> layerAngles;
    std::vector<float> layerScales;
    std::vector<int> layerEffects;
    std::vector<int> layerTextureFlags;
    Colour ambient;
    Colour light;
    Colour colour4;
    Colour colour3;
    Colour fog;
    float f1 = 0.0f;
    float f2 = 0.0f;
    float f3 = 0.0f;
    int brighten = 0;
    int tintChannel = 0;
};

// `value` within 0..255; NaN gives 0.
float ClampColourComponent(float value);
