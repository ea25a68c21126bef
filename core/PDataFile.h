#pragma once
// A data file read whole into memory: the loose file on disk (unscrambled
// when the scramble flag is set), else the first registered pack archive
// entry of the same lower-cased path (always scrambled). The typed reads
// walk the buffer from a read position and never leave it.

#include "platform/win32/PageBuffer.h"
#include "platform/win32/Win32Types.h"

#include <cstdint>
#include <string>

class FileView;

class CPDataFile
{
public:
    explicit CPDataFile(const std::string& path, bool scrambled = false);
    virtual ~CPDataFile() = default;
    CPDataFile(CPDataFile&&) = default;
    CPDataFile& operator=(CPDataFile&&) = default;

    // Reads the file again; S_OK or E_FAIL. The read position is kept.
    HRESULT Load();

    char* GetData() { return m_buffer.Data(); }
    const char* GetData() const { return m_buffer.Data(); }
    int GetLength() const { return static_cast<int>(m_buffer.Size()); }
    int GetPosition() const { return m_position; }
    // True when no byte is left to read.
    bool IsAtEnd() const { return m_position >= GetLength(); }
    const std::string& GetPath() const { return m_path; }

    // Copies `count` bytes and advances past them. Past the end, copies what
    // is left, zero-fills the rest of `destination` and returns E_FAIL.
    HRESULT Read(void* destination, int count);
    // Little-endian 32-bit values; 0 when fewer than 4 bytes are left.
    std::int32_t ReadInt();
    float ReadFloat();
    // A 32-bit length n, then n bytes, cut at the first zero byte. A length
    // of zero or below gives an empty string; a length beyond the end gives
    // an empty string and moves the position to the end.
    std::string ReadString();

private:
    HRESULT LoadFromPackArchives();
    void CopyIntoBuffer(const FileView& view, bool scrambled);
    int Remaining() const;
    void SkipToEnd();

    PageBuffer m_buffer;
    // Lower-cased, as pack archives name their entries.
    std::string m_path;
    // As given: a path spelt as the files on disk are resolves without
    // listing any folder.
    std::string m_diskPath;
    bool m_scrambled;
    int m_position = 0;
};
