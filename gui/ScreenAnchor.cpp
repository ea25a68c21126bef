/*
 * Converts positions and sizes written for the 1024 x 768 reference screen to the real screen.
 * ApplyAnchor looks a word up in a fixed table and shifts each axis by its own tie without scaling
 * it, while the two stretch functions scale. The real extents are read from the globals on each
 * call, so values worked out earlier do not follow a later change of screen size.
 */
#include "gui/ScreenAnchor.h"

#include "core/ConfigSettings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace
{

// Where an anchor ties an axis: to the reference screen's start, its centre or
// its end.
enum class Tie
{
    Start,
    Centre,
    End
};

struct Anchor
{
    std::string_view word;
    Tie horizontal;
    Tie vertical;
};

constexpr std::array<Anchor, 7> kAnchors = {{
    {"center", Tie::Centre, Tie::Centre},
    {"lu", Tie::Start, Tie::Start},
    {"ld", Tie::Start, Tie::End},
    {"ru", Tie::End, Tie::Start},
    {"rd", Tie::End, Tie::End},
    {"cd", Tie::Centre, Tie::End},
    {"cu", Tie::Centre, Tie::Start},
}};

// The coordinate moved from the reference extent to the real one.
float Move(float value, Tie tie, float referenceExtent, int realExtent)
{
    const auto real = static_cast<float>(realExtent);
    switch (tie)
    {
    // With real width 1280, a centred x of 500 becomes 500 - 512 + 640 = 628.
    case Tie::Centre:
        return value - referenceExtent * 0.5f + real * 0.5f;
    case Tie::End:
        return value - referenceExtent + real;
    case Tie::Start:
        break;
    }
    return value;
}

} // namespace

bool ApplyAnchor(float& x, float& y, const std::string& word)
{
    for (const Anchor& anchor : kAnchors)
    {
        if (anchor.word != word)
            continue;
        x = Move(x, anchor.horizontal, kReferenceScreenWidth, g_ScreenWidth);
        y = Move(y, anchor.vertical, kReferenceScreenHeight, g_ScreenHeight);
        return true;
    }
    return false;
}

float ClampScreenCoordinate(float value)
{
    // NaN fails every comparison, so std::clamp would pass it through; infinities do end at the
    // bounds.
    if (std::isnan(value))
        return 0.0f;
    return std::clamp(value, -kMaxScreenCoordinate, kMaxScreenCoordinate);
}

float StretchWidth(float width)
{
    // The factor is exactly 1 / 1024: 512 on a 1280-wide screen gives 640.
    return static_cast<float>(g_ScreenWidth) * width * 0.0009765625f;
}

float StretchHeight(float height)
{
    // The factor is 1 / 768 rounded, so results may differ slightly from an exact division.
    return static_cast<float>(g_ScreenHeight) * height * 0.0013020834f;
}
