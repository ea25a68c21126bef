/*
 * Grows a score list up to its limit, then lets a record in only by displacing the last one.
 */
#include "career/TopList.h"

#include <algorithm>

bool AddToTopList(std::vector<PScoreRecord>& list, const PScoreRecord& record, std::size_t length)
{
    if (list.size() < length)
    {
        list.push_back(record);
        return true;
    }
    std::stable_sort(list.begin(), list.end(), IsBetterScore);
    // With p values 1, 2, 3 and a new 2, this finds the 3, which then drops out.
    const auto worse = std::upper_bound(list.begin(), list.end(), record, IsBetterScore);
    if (worse == list.end())
        return false;
    list.insert(worse, record);
    list.resize(length);
    return true;
}
