#pragma once
// The weather states of a sky, in file order.
//
// Weather list file (see SkyTextLines for the line format): a state count W
// (W <= 0 ends the file), then W blocks of 15 lines: fade time, base
// duration, spread, cloud set file name, value 1 (int), value 2 (int),
// value 3, value 4, value 5 (int), value 6, value 7 (int), value 8 (int),
// overcast (int), probability, value 9 (int).

#include "DynamicSky/PWeatherState.h"

#include <cstddef>
#include <string>
#include <vector>

class CPWeatherList
{
public:
    // At most this many states are kept; further blocks are not read.
    static constexpr std::size_t kMaxStates = 64;
    // Draws of ChooseNext before it takes the first state that a draw could
    // accept.
    static constexpr int kMaxDraws = 100000;

    CPWeatherList() = default;
    virtual ~CPWeatherList() = default;

    // Reads "Data\Clouds\" + name and appends its states. A missing file adds
    // nothing; a block cut short by the end of the file is dropped.
    void Load(const std::string& name);

    int GetCount() const { return static_cast<int>(m_states.size()); }
    const std::vector<PWeatherState>& GetStates() const { return m_states; }
    // The state at `index`; nullptr outside the list.
    const PWeatherState* GetState(int index) const;

    // The state to follow `current`, drawn with the engine's generator: a
    // random other state, accepted when (draw mod 100) x 0.01 does not exceed
    // its probability, drawn again otherwise. -1 for an empty list; `current`
    // itself when no other state can be accepted (a single state, or every
    // other probability below 0).
    int ChooseNext(int current) const;

    // The randomised length of a state: base - base x spread + (draw mod
    // trunc(20 x base x spread)) x 0.1; the base duration when that modulus
    // is below 1.
    static float DrawDuration(const PWeatherState& state);

private:
    bool CanAccept(int index, int current) const;
    int FirstAcceptable(int current) const;

    std::vector<PWeatherState> m_states;
};
