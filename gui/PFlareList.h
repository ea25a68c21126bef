#pragma once
// A lens-flare list: one sprite per line, nine tab-separated fields
//
//   texture  factor  sx  sy  colour  w  h  u  v
//
// the texture file of the shared atlas (only the first line's counts), the
// position along the sun-centre line (0 on the sun, 50 on the screen centre,
// 100 mirrored), the horizontal and vertical scale, the 32-bit colour as a
// decimal number (signed or unsigned: "-1" and "4294967295" are both
// 0xFFFFFFFF), and the sprite's size and top-left corner in pixels of a
// 512 x 512 atlas.
//
// Lines with fewer than nine fields, or whose colour is no 32-bit number, are
// skipped and reported. Scales outside 0 ... kMaxScale (and non-finite ones)
// read as the nearest bound (0 for NaN), pixel values as 0 ... kMaxPixels,
// factors as -kMaxFactor ... kMaxFactor. A list of more than kMaxLines lines
// is refused whole.

#include <cstdint>
#include <string>
#include <vector>

struct CPFlareRecord
{
    std::string texture;
    int factor = 0;
    float sx = 0.0f;
    float sy = 0.0f;
    std::uint32_t colour = 0;
    int w = 0;
    int h = 0;
    int u = 0;
    int v = 0;
};

class CPFlareList
{
public:
    static constexpr std::size_t kFieldCount = 9;
    static constexpr std::size_t kMaxLines = 256;
    static constexpr float kMaxScale = 16.0f;
    static constexpr int kMaxPixels = 4096;
    static constexpr int kMaxFactor = 1000;
    // Larger files are not read: a list of kMaxLines lines takes a few kilobytes.
    static constexpr int kMaxFileBytes = 1 << 16;

    // Reads the list from text held in memory; false (no records) when it is
    // refused. `name` names the list in the reports.
    bool Parse(const char* text, int length, const std::string& name);
    const std::vector<CPFlareRecord>& GetRecords() const { return m_records; }

private:
    bool ReadLine(const std::string& line, const std::string& name, int lineNumber);

    std::vector<CPFlareRecord> m_records;
};
