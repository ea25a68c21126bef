/*
 * Scene text becomes vertex effects here, and lists of effects are run over vertices.
 * CreateVertexEffect looks the keyword up in kKinds, checks the arguments once for all kinds and
 * lets the row's function parse them and build the effect. The list functions then append, clone,
 * apply and reset effects in list order.
 */
#include "Render/PVertexEffect.h"

#include "Render/PAnimEffect.h"
#include "Render/PEnvironmentEffect.h"
#include "Render/PFadeEffect.h"
#include "Render/PFlickEffect.h"
#include "Render/PMovingTexEffect.h"
#include "core/Int32Conversion.h"
#include "core/StringHelpers.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <limits>

namespace
{
using Arguments = std::vector<std::string>;

// The leading decimal number of the text (digits, an optional '-' and point);
// 0 when there is none.
double LeadingNumber(const std::string& text)
{
    // from_chars ignores the locale and stops at the first character that does not fit, so "2.5x"
    // gives 2.5. A value too large for a double gives 0.
    double value = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() ? value : 0.0;
}

float FloatArgument(const std::string& text)
{
    return static_cast<float>(LeadingNumber(text));
}

// The leading decimal digits (with an optional '-'), clamped to int; 0 when
// there are none.
int IntegerArgument(const std::string& text)
{
    long long value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // More digits than a long long holds: the sign alone picks the limit. This error implies that
    // digits were read, so front() has a character to look at.
    if (result.ec == std::errc::result_out_of_range)
        return text.front() == '-' ? std::numeric_limits<int>::min()
                                   : std::numeric_limits<int>::max();
    if (result.ec != std::errc())
        return 0;
    return TruncateToInt32(static_cast<double>(value));
}

bool AreNumbers(const Arguments& arguments)
{
    // True for an empty list, so a missing argument is caught by the count check in
    // CreateVertexEffect, not here.
    return std::all_of(arguments.begin(), arguments.end(), IsNumber);
}

// One row of the keyword table. `make` indexes its arguments unchecked, so argumentCount must
// cover each index it uses.
struct EffectKind
{
    const char* keyword;
    std::size_t argumentCount;
    std::unique_ptr<CPVertexEffect> (*make)(const Arguments& arguments);
};

// In the order the keywords are compared.
const EffectKind kKinds[] = {
    {"anim", 3,
     [](const Arguments& a) -> std::unique_ptr<CPVertexEffect>
     {
         return std::make_unique<CPAnimEffect>(IntegerArgument(a[0]), IntegerArgument(a[1]),
                                               FloatArgument(a[2]));
     }},
    {"flick", 3,
     [](const Arguments& a) -> std::unique_ptr<CPVertexEffect>
     {
         return std::make_unique<CPFlickEffect>(FloatArgument(a[0]), IntegerArgument(a[1]),
                                                IntegerArgument(a[2]));
     }},
    {"movingtex", 2,
     [](const Arguments& a) -> std::unique_ptr<CPVertexEffect>
     { return std::make_unique<CPMovingTexEffect>(FloatArgument(a[0]), FloatArgument(a[1])); }},
    {"fade", 1,
     [](const Arguments& a) -> std::unique_ptr<CPVertexEffect>
     { return std::make_unique<CPFadeEffect>(FloatArgument(a[0])); }},
    {"environment", 1,
     [](const Arguments& a) -> std::unique_ptr<CPVertexEffect>
     { return std::make_unique<CPEnvironmentEffect>(FloatArgument(a[0])); }},
};
} // namespace

std::unique_ptr<CPVertexEffect> CreateVertexEffect(const std::string& keyword,
                                                   const std::vector<std::string>& arguments)
{
    // ToLower works in place, hence the copy; the keywords in kKinds must be lower case to match.
    std::string name = keyword;
    ToLower(name);
    for (const EffectKind& kind : kKinds)
    {
        if (name != kind.keyword)
            continue;
        // Keywords are unique in the table, so a bad count or argument ends the search at once.
        if (arguments.size() != kind.argumentCount || !AreNumbers(arguments))
            return nullptr;
        return kind.make(arguments);
    }
    return nullptr;
}

void AppendVertexEffect(CPVertexEffectList& effects, std::unique_ptr<CPVertexEffect> effect)
{
    if (effect != nullptr)
        effects.push_back(std::move(effect));
}

CPVertexEffectList CloneVertexEffects(const CPVertexEffectList& effects)
{
    CPVertexEffectList clones;
    clones.reserve(effects.size());
    for (const auto& effect : effects)
        clones.push_back(effect->Clone());
    return clones;
}

void ApplyVertexEffects(const CPVertexEffectList& effects, CPRenderVertex* destination,
                        const CPRenderVertex* source, int count)
{
    if (effects.empty())
    {
        // Nothing to do when both are the same array; a negative count copies nothing.
        if (source != destination)
            std::copy(source, source + std::max(count, 0), destination);
        return;
    }
    // Each Apply copies its source before changing it, so later effects must read `destination`:
    // reading `source` again would wipe out the earlier results. With three effects, the first
    // goes source to destination and the other two work on destination alone.
    effects.front()->Apply(destination, source, count);
    for (std::size_t i = 1; i < effects.size(); ++i)
        effects[i]->Apply(destination, destination, count);
}

void ResetVertexEffects(const CPVertexEffectList& effects)
{
    for (const auto& effect : effects)
        effect->Reset();
}
