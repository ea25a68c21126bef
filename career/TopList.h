#pragma once
// A level's list of best score records, at most `length` long. While it is
// shorter, a new record is appended as it comes (unsorted). A full list is
// sorted, the record goes before the first record worse than it (after equal
// ones) and the last record drops out; a record worse than or equal to all of
// them does not enter.

#include "career/PScoreRecord.h"

#include <cstddef>
#include <vector>

// True when the record entered the list.
bool AddToTopList(std::vector<PScoreRecord>& list, const PScoreRecord& record, std::size_t length);
