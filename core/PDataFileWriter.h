#pragma once
// Builds a binary file in memory and writes it whole, scrambled when the
// scramble flag is set. The buffer itself is never scrambled, so a writer
// can be saved any number of times.

#include "platform/win32/Win32Types.h"

#include <cstdint>
#include <string>
#include <vector>

class CPDataFileWriter
{
public:
    explicit CPDataFileWriter(const std::string& path, bool scrambled = false);
    virtual ~CPDataFileWriter() = default;

    // Appends `count` bytes; E_FAIL (nothing appended) for a negative count.
    HRESULT Write(const void* bytes, int count);
    // Appends a little-endian signed 32-bit integer.
    HRESULT WriteInt(std::int32_t value);
    // Appends the length as a 32-bit integer, then the bytes, no terminator.
    HRESULT WriteString(const std::string& text);

    // Creates or empties the file and writes the buffer; E_FAIL when the file
    // cannot be opened or not every byte reaches it.
    HRESULT Save() const;
    // Saves so that the file holds either its old bytes or all the new ones,
    // whatever happens to the process or the power: the buffer goes into a
    // temporary file beside it (the path and ".tmp"), which is flushed to the
    // disk and takes the file's place in one rename, the folder flushed after
    // it. E_ACCESSDENIED, writing nothing, when the file is read-only; E_FAIL,
    // with the file as it was and no temporary file left, when the bytes
    // could not all be written.
    HRESULT SaveReplacing() const;

    static constexpr const char* kTemporarySuffix = ".tmp";

private:
    HRESULT WriteBytes(const std::string& realPath) const;
    std::vector<char> BytesToSave() const;

    std::vector<char> m_buffer;
    std::string m_path;
    bool m_scrambled;
};
