#pragma once
// The content of one save-slot file: the profile and player names, the time
// it was saved, races passed, points and the ten per-level best-time records
// with the recorded run of each best lap.
//
// The file holds the fields in that order, little-endian, strings as a 32-bit
// byte count and the bytes; no header, version or checksum. A level record is
// its best time, its mark and the run's sample count n, then, only when
// n > 0, the car name and the n samples of eight floats each (position,
// rotation quaternion, time); a record without a run leaves its car name out.
// Encoding writes only finite numbers: a best time that is not finite is
// saved as 0 and a run holding a number that is not finite is left out, so
// every encoded save decodes.
//
// Decoding checks the whole file before it hands anything out: a file that
// ends inside a field, a negative byte count or sample count, a count that
// announces more bytes than the file holds, a number that is not finite, or
// bytes after the tenth record make it no save at all.

#include "career/PLevelRecord.h"
#include "platform/win32/LocalTime.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CPGameState;

class CPSaveSlot
{
public:
    static constexpr std::size_t kLevelCount = 10;
    static constexpr std::size_t kSampleBytes = 32;

    // The career of the game state, saved at `saveTime`.
    static CPSaveSlot FromGameState(const CPGameState& state, const SYSTEMTIME& saveTime);
    // Puts the saved career into the game state: the profile name first (a
    // different profile starts a new career), then the player name, races
    // passed, points and every level record, run included, so nothing of a
    // record from before the load stays behind. The save slot is the caller's.
    void ApplyTo(CPGameState& state) const;

    // The file's bytes.
    std::vector<char> Encode() const;
    // The save the bytes hold, or nothing when they are no whole save.
    static std::optional<CPSaveSlot> Decode(const char* data, std::size_t length);

    std::string profileName;
    std::string playerName;
    SYSTEMTIME saveTime;
    std::int32_t racesPassed = 0;
    std::int32_t points = 0;
    std::array<PLevelRecord, kLevelCount> levels;
};

// True when `a` was saved before `b`: the dates compared as a whole, year
// first, down to the milliseconds (the day of the week plays no part).
bool IsEarlierSaveTime(const SYSTEMTIME& a, const SYSTEMTIME& b);
