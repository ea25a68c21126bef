/*
 * Reads keyframes and does the arithmetic that moves the sky between them. Rates turns a pair of
 * keyframes into change per second, and the Advance methods add those rates, multiplied by a step,
 * to a record that holds the current state. The overcast path runs beside this: MakeOvercastTarget
 * derives target colours from the current state, and BlendColoursFrom mixes the two into a new
 * record.
 */
#include "DynamicSky/PSkyKeyframe.h"

#include "DynamicSky/SkyDescriptionLines.h"
#include "DynamicSky/ValueAt.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace
{

constexpr float kOvercastDrop = 20.0f;

using Colour = CPSkyKeyframe::Colour;

Colour ReadColour(SkyDescriptionLines& lines)
{
    const D3DXVECTOR3 value = lines.ReadVector();
    return {value.x, value.y, value.z};
}

Colour Doubled(const Colour& colour)
{
    return {colour.r * 2.0f, colour.g * 2.0f, colour.b * 2.0f};
}

// A change from 100 to 160 over 30 seconds gives 2 per second. The duration must not be 0, which
// Rates rules out before it calls this.
float Rate(float from, float to, float duration)
{
    return (to - from) / duration;
}

Colour ColourRate(const Colour& from, const Colour& to, float duration)
{
    return {Rate(from.r, to.r, duration), Rate(from.g, to.g, duration),
            Rate(from.b, to.b, duration)};
}

// Clamping at each step means overshoot is not stored: 250 with a rate of 10 and a step of 1
// becomes 255, and a later negative rate acts on it at once.
void AdvanceColour(Colour& colour, const Colour& rate, float step)
{
    colour.r = ClampColourComponent(colour.r + rate.r * step);
    colour.g = ClampColourComponent(colour.g + rate.g * step);
    colour.b = ClampColourComponent(colour.b + rate.b * step);
}

// Blue takes the chosen component and the other two sit kOvercastDrop below it. With channel 1,
// (100, 60, 200) gives (40, 40, 60); a chosen component of 15 gives (0, 0, 15).
Colour Grey(const Colour& colour, int channel)
{
    const float v = channel == 0 ? colour.r : (channel == 1 ? colour.g : colour.b);
    const float low = v <= kOvercastDrop ? 0.0f : v - kOvercastDrop;
    return {low, low, v};
}

// A fraction of 0 gives `from` and 1 gives `to`; 0.25 of the way from 40 to 80 is 50. The fraction
// is not clamped, so a value outside 0..1 goes past the ends.
Colour Blend(const Colour& from, const Colour& to, float fraction)
{
    return {from.r + (to.r - from.r) * fraction, from.g + (to.g - from.g) * fraction,
            from.b + (to.b - from.b) * fraction};
}

} // namespace

float ClampColourComponent(float value)
{
    // std::clamp would return NaN unchanged, as both its comparisons are false, so NaN is caught
    // first.
    if (std::isnan(value))
        return 0.0f;
    return std::clamp(value, 0.0f, 255.0f);
}

void CPSkyKeyframe::Read(SkyDescriptionLines& lines, int stops, int layers)
{
    duration = lines.ReadFloat();
    domeAlpha = lines.ReadFloat();
    domeRotation = lines.ReadFloat() * kDegreesToRadians;
    // The text counts channels from 1 and the code from 0: 3 becomes 2, while 0 and 9 are pulled
    // into range and become 0 and 2.
    tintChannel = std::clamp(lines.ReadInt(), 1, 3) - 1;
    // The lists are filled with push_back, so without clearing them a second Read would append to
    // the old entries.
    gradient.clear();
    layerAngles.clear();
    layerEffects.clear();
    layerScales.clear();
    layerTextureFlags.clear();
    for (int i = 0; i < stops; ++i)
        gradient.push_back(ReadColour(lines));
    light = ReadColour(lines);
    ambient = ReadColour(lines);
    colour3 = ReadColour(lines);
    colour4 = ReadColour(lines);
    fog = ReadColour(lines);
    f1 = lines.ReadFloat();
    f2 = lines.ReadFloat();
    f3 = lines.ReadFloat();
    brighten = lines.ReadInt();
    // The doubled values are what is stored, so Rates and the blending work from them; the
    // gradient and the other colours stay as read.
    if (brighten != 0)
    {
        light = Doubled(light);
        ambient = Doubled(ambient);
    }
    for (int i = 0; i < layers; ++i)
    {
        layerAngles.push_back(lines.ReadFloat() * kDegreesToRadians);
        layerEffects.push_back(std::clamp(lines.ReadInt(), 0, 1));
        layerScales.push_back(lines.ReadFloat());
        layerTextureFlags.push_back(lines.ReadInt());
    }
}

CPSkyKeyframe CPSkyKeyframe::Rates(const CPSkyKeyframe& from, const CPSkyKeyframe& to,
                                   bool wrapAngles)
{
    CPSkyKeyframe rates;
    rates.gradient.resize(from.gradient.size());
    rates.layerAngles.resize(from.layerAngles.size());
    rates.layerScales.resize(from.layerScales.size());
    const float duration = from.duration;
    // Guards the divisions below, and the negated form also catches NaN. The lists are already
    // sized, so the zero rates still have an entry for each gradient colour and layer.
    if (!(duration > 0.0f))
        return rates;
    for (std::size_t i = 0; i < from.gradient.size(); ++i)
        rates.gradient[i] = ColourRate(from.gradient[i], At(to.gradient, i), duration);
    rates.domeAlpha = Rate(from.domeAlpha, to.domeAlpha, duration);
    rates.domeRotation = Rate(from.domeRotation, to.domeRotation, duration);
    // Taking a full turn off the starting angle carries a layer forwards: in degrees, 350 to 10
    // becomes -10 to 10, a travel of 20 instead of 340 backwards. The dome rotation is not
    // wrapped.
    const float wrap = wrapAngles ? kFullTurn : 0.0f;
    for (std::size_t i = 0; i < from.layerAngles.size(); ++i)
    {
        rates.layerAngles[i] = Rate(from.layerAngles[i] - wrap, At(to.layerAngles, i), duration);
        rates.layerScales[i] = Rate(At(from.layerScales, i), At(to.layerScales, i), duration);
    }
    rates.ambient = ColourRate(from.ambient, to.ambient, duration);
    rates.light = ColourRate(from.light, to.light, duration);
    rates.colour3 = ColourRate(from.colour3, to.colour3, duration);
    rates.colour4 = ColourRate(from.colour4, to.colour4, duration);
    rates.fog = ColourRate(from.fog, to.fog, duration);
    rates.f1 = Rate(from.f1, to.f1, duration);
    rates.f2 = Rate(from.f2, to.f2, duration);
    rates.f3 = Rate(from.f3, to.f3, duration);
    return rates;
}

void CPSkyKeyframe::AdvanceColours(const CPSkyKeyframe& rates, float step)
{
    for (std::size_t i = 0; i < gradient.size(); ++i)
        AdvanceColour(gradient[i], At(rates.gradient, i), step);
    AdvanceColour(light, rates.light, step);
    AdvanceColour(ambient, rates.ambient, step);
    AdvanceColour(colour3, rates.colour3, step);
    AdvanceColour(colour4, rates.colour4, step);
    AdvanceColour(fog, rates.fog, step);
}

void CPSkyKeyframe::AdvanceDome(const CPSkyKeyframe& rates, float step)
{
    domeAlpha = ClampColourComponent(domeAlpha + rates.domeAlpha * step);
    domeRotation += rates.domeRotation * step;
    f1 += rates.f1 * step;
    f2 += rates.f2 * step;
    f3 += rates.f3 * step;
}

void CPSkyKeyframe::AdvanceLayers(const CPSkyKeyframe& rates, float step)
{
    // Angles are not brought back into one turn: a wrapped stretch from 350 degrees ends at 370,
    // the same direction as 10.
    for (std::size_t i = 0; i < layerAngles.size(); ++i)
        layerAngles[i] += At(rates.layerAngles, i) * step;
    for (std::size_t i = 0; i < layerScales.size(); ++i)
        layerScales[i] += At(rates.layerScales, i) * step;
}

void CPSkyKeyframe::MakeOvercastTarget(const CPSkyKeyframe& current)
{
    // The channel comes from `current`; this record's own tintChannel and its other non-colour
    // fields are left alone.
    const int channel = current.tintChannel;
    gradient.resize(current.gradient.size());
    for (std::size_t i = 0; i < gradient.size(); ++i)
        gradient[i] = Grey(current.gradient[i], channel);
    light = Grey(current.light, channel);
    ambient = Grey(current.ambient, channel);
    colour3 = Grey(current.colour3, channel);
    colour4 = Grey(current.colour4, channel);
    fog = Grey(current.fog, channel);
}

CPSkyKeyframe CPSkyKeyframe::BlendColoursFrom(const CPSkyKeyframe& current, float fraction) const
{
    // Starting from a copy keeps the dome, layer and f1 to f3 values of `current`. As `current` is
    // not changed, repeated blends do not add up.
    CPSkyKeyframe blended = current;
    for (std::size_t i = 0; i < blended.gradient.size(); ++i)
        blended.gradient[i] = Blend(current.gradient[i], At(gradient, i), fraction);
    blended.light = Blend(current.light, light, fraction);
    blended.ambient = Blend(current.ambient, ambient, fraction);
    blended.colour3 = Blend(current.colour3, colour3, fraction);
    blended.colour4 = Blend(current.colour4, colour4, fraction);
    blended.fog = Blend(current.fog, fog, fraction);
    return blended;
}
