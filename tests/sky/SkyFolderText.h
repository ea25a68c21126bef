#pragma once
// Texts of the sky folder's positional files for the weather and cloud tests:
// one line per value group, each behind a label that the readers ignore.

#include <sstream>
#include <string>
#include <vector>

struct PuffLines
{
    std::string position = "0 0 0";
    std::string values = "0 0";
    std::string value = "0";
    std::string point = "0";
    std::string sizes = "1 1";
};

struct CloudFileText
{
    std::vector<std::string> points;
    std::vector<PuffLines> puffs;
    // Cloud value 2, cloud value 1, then six colour values.
    std::vector<std::string> values = {"2", "1", "10", "20", "30", "40", "50", "60"};

    std::string Text() const
    {
        std::ostringstream text;
        text << "points " << points.size() << "\n";
        for (const std::string& point : points)
            text << "p " << point << "\n";
        text << "puffs " << puffs.size() << "\n";
        for (const PuffLines& puff : puffs)
        {
            text << "pos " << puff.position << "\nvals " << puff.values << "\nval " << puff.value
                 << "\npoint " << puff.point << "\nsize " << puff.sizes << "\n";
        }
        for (const std::string& value : values)
            text << "v " << value << "\n";
        return text.str();
    }
};

struct CloudBlock
{
    std::string file;
    std::string position = "0 0 0";
    std::string scale = "1";
    std::string angle = "0";
    std::string weight = "1";
};

struct CloudSetText
{
    std::string base = "0 0 0";
    std::vector<CloudBlock> clouds;

    std::string Text() const
    {
        std::ostringstream text;
        text << "base " << base << "\nv1 1.5\nv2 7\nvector 0.25 0.5 0.75\nv3 2.5\n";
        text << "clouds " << clouds.size() << "\n";
        for (const CloudBlock& cloud : clouds)
        {
            text << "file " << cloud.file << "\npos " << cloud.position << "\nscale " << cloud.scale
                 << "\nangle " << cloud.angle << "\nweight " << cloud.weight << "\n";
        }
        return text.str();
    }
};

// One weather state block of 15 lines; the values read and kept but not used
// are 1 to 9 in file order (floats as n.5).
inline std::string WeatherBlock(const std::string& set, float probability, int overcast = 0,
                                float fade = 4.0f, float base = 30.0f, float spread = 0.5f)
{
    std::ostringstream text;
    text << "fade " << fade << "\nbase " << base << "\nspread " << spread << "\nset " << set
         << "\nv1 1\nv2 2\nv3 3.5\nv4 4.5\nv5 5\nv6 6.5\nv7 7\nv8 8\novercast " << overcast
         << "\nprobability " << probability << "\nv9 9\n";
    return text.str();
}
