#pragma once
// The contents of the small game-data files, apart from reading and writing
// the files themselves.
//
// "player.dat": eleven lines, the fitted parts in the order weapon 1,
// weapon 2, weapon 3, mine, armor, bumper, engine, super weapon, super-weapon
// count, equipment 1, equipment 2; "none" stands for an empty name.
//
// "coeff.dat": four lines of numbers, in the order coefficient 1, 3, 2, 4.
//
// "scores.dat": for every level index from 0 and every record of its list:
// int32 index, string name (int32 length and bytes), int32 p, q, r, all
// little-endian, no header or count.

#include "career/PCarSetup.h"
#include "career/PScoreRecord.h"

#include <array>
#include <optional>
#include <vector>

class CPDataFile;
class CPDataFileWriter;

inline constexpr int kPlayerProfileLineCount = 11;
inline constexpr const char* kNoPartName = "none";

// The setup of a profile text; nothing when it has fewer than eleven lines.
// A negative super-weapon count reads as 0.
std::optional<CPCarSetup> ReadPlayerProfile(const char* text, int length);

// Coefficients 1 to 4 of a coefficient text; nothing when it has fewer than
// four lines or one of them is not a finite number.
std::optional<std::array<float, 4>> ReadDifficultyCoefficients(const char* text, int length);

using ScoreTables = std::vector<std::vector<PScoreRecord>>;

void WriteScoreTables(const ScoreTables& tables, CPDataFileWriter& writer);
// Replaces the lists of `tables` (keeping their number) with the records of
// the file from its read position. Records of a level outside the tables,
// records beyond `maxLength` per level and a record cut short by the end of
// the file are dropped.
void ReadScoreTables(CPDataFile& file, ScoreTables& tables, std::size_t maxLength);
