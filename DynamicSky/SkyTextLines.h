#pragma once
// The positional text files of the sky folder: read whole from
// "Data\Clouds\" + name (never unscrambled), split into lines without comments
// and empty lines; each line is a label followed by values separated by
// single spaces (quotes group a value that holds spaces). The label is
// ignored: a line means what its position says. Numbers read as atof and atoi
// read them, in the "C" locale; a missing, malformed, out-of-range or
// non-finite number reads as 0.

#include "platform/d3dx/D3DX9Math.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class CPDataFile;
class CPTextReader;

class SkyTextLines
{
public:
    static constexpr const char* kFolder = "Data\\Clouds\\";
    // Larger files are not read: every sky file is far smaller, and a cloud
    // set reads each of its cloud files in full.
    static constexpr int kMaxFileBytes = 1 << 20;

    SkyTextLines();
    ~SkyTextLines();
    SkyTextLines(const SkyTextLines&) = delete;
    SkyTextLines& operator=(const SkyTextLines&) = delete;

    // Reads the named file of the sky folder; false (and no lines) when it
    // cannot be read, is larger than kMaxFileBytes, or when the name climbs
    // out of the folder (a ".." component between slashes or backslashes).
    bool Open(const std::string& name);

    // Moves to the next line; false when the text is used up, and from then
    // on every value reads as empty or 0.
    bool Next();

    // Value `index` of the current line, 0 being the first after the label;
    // empty past the last value.
    const std::string& Text(std::size_t index) const;
    float Float(std::size_t index) const;
    int Int(std::size_t index) const;
    // Values 0, 1 and 2 as a vector.
    D3DXVECTOR3 Vector() const;

private:
    std::unique_ptr<CPDataFile> m_file;
    std::unique_ptr<CPTextReader> m_reader;
    // The label first, then the values.
    std::vector<std::string> m_fields;
};
