#pragma once
// One entry of a level's top-seven list: a name and three numbers (minutes,
// seconds, hundredths of the best lap). The smaller record by (p, q, r) is
// the better.

#include <cstdint>
#include <string>
#include <tuple>

struct PScoreRecord
{
    std::string name;
    std::int32_t p = 0;
    std::int32_t q = 0;
    std::int32_t r = 0;

    bool operator==(const PScoreRecord& other) const = default;
};

inline bool IsBetterScore(const PScoreRecord& a, const PScoreRecord& b)
{
    return std::tie(a.p, a.q, a.r) < std::tie(b.p, b.q, b.r);
}
