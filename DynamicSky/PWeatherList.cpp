/*
 * Reads weather states from positional text and makes the random choices among them. Load appends
 * the blocks that ReadState completes; ChooseNext and DrawDuration then draw from EngineRand, so
 * every call to them can advance the generator shared with its other users. FirstAcceptable serves
 * ChooseNext twice, as the test that a draw can succeed at all and as the fallback when the draws
 * run out.
 */
#include "DynamicSky/PWeatherList.h"

#include "DynamicSky/SkyTextLines.h"
#include "core/Random.h"

#include <algorithm>

namespace
{

constexpr int kProbabilitySteps = 100;
constexpr float kProbabilityUnit = 0.01f;
// Draws reach 32767, so a larger modulus changes nothing.
constexpr double kLargestModulus = 32768.0;

// One block of 15 lines; false when the text ends inside it.
bool ReadState(SkyTextLines& lines, PWeatherState& state)
{
    bool complete = true;
    auto next = [&lines, &complete]() -> const SkyTextLines&
    {
        // Next stands on the left of && so that it runs on every call, while one failure keeps the
        // result false for the rest of the block.
        complete = lines.Next() && complete;
        return lines;
    };
    state.fadeTime = next().Float(0);
    state.baseDuration = next().Float(0);
    state.spread = next().Float(0);
    state.cloudSet = next().Text(0);
    state.value1 = next().Int(0);
    state.value2 = next().Int(0);
    state.value3 = next().Float(0);
    state.value4 = next().Float(0);
    state.value5 = next().Int(0);
    state.value6 = next().Float(0);
    state.value7 = next().Int(0);
    state.value8 = next().Int(0);
    state.overcast = next().Int(0);
    state.probability = next().Float(0);
    state.value9 = next().Int(0);
    return complete;
}

} // namespace

void CPWeatherList::Load(const std::string& name)
{
    SkyTextLines lines;
    if (!lines.Open(name) || !lines.Next())
        return;
    const int count = lines.Int(0);
    // The size includes states from earlier loads, so the limit holds for the whole list.
    for (int index = 0; index < count && m_states.size() < kMaxStates; ++index)
    {
        PWeatherState state;
        if (!ReadState(lines, state))
            return;
        m_states.push_back(std::move(state));
    }
}

const PWeatherState* CPWeatherList::GetState(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return &m_states[static_cast<std::size_t>(index)];
}

int CPWeatherList::ChooseNext(int current) const
{
    if (m_states.empty())
        return -1;
    // Without this test, a list with no acceptable state would use up all its draws for nothing.
    if (FirstAcceptable(current) < 0)
        return current;
    for (int draw = 0; draw < kMaxDraws; ++draw)
    {
        const int index = EngineRand() % GetCount();
        if (index == current)
            continue;
        // The chance runs from 0 to 0.99 in steps of 0.01. A probability of 0.5 accepts draws 0 to
        // 50, which is 51 in 100.
        const float chance =
            static_cast<float>(EngineRand() % kProbabilitySteps) * kProbabilityUnit;
        if (chance > m_states[static_cast<std::size_t>(index)].probability)
            continue;
        return index;
    }
    return FirstAcceptable(current);
}

// A draw of 0 is accepted for any probability of 0 or more.
bool CPWeatherList::CanAccept(int index, int current) const
{
    return index != current && !(0.0f > m_states[static_cast<std::size_t>(index)].probability);
}

int CPWeatherList::FirstAcceptable(int current) const
{
    for (int index = 0; index < GetCount(); ++index)
    {
        if (CanAccept(index, current))
            return index;
    }
    return -1;
}

float CPWeatherList::DrawDuration(const PWeatherState& state)
{
    const double modulus = 20.0 * state.baseDuration * state.spread;
    // Keeps the % below from dividing by zero. For a base of 60 and a spread of 0.25 the modulus
    // is 300, so the result lies between 45 and 74.9.
    if (!(modulus >= 1.0))
        return state.baseDuration;
    // Limited before the cast, because converting a double too large for an int is undefined.
    const int steps = static_cast<int>(std::min(modulus, kLargestModulus));
    const float extra = static_cast<float>(EngineRand() % steps) * 0.1f;
    return state.baseDuration - state.baseDuration * state.spread + extra;
}
