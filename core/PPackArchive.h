#pragma once
// One registered pack archive: the archive file's path and the directory of
// the files it holds. Paths are kept lower-cased, as CPDataFile looks them up.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct PackEntry
{
    std::int32_t offset = 0; // of the file's first byte, from the archive's start
    std::int32_t length = 0;

    bool LiesWithin(std::int64_t archiveLength) const
    {
        return offset >= 0 && length >= 0 && std::int64_t{offset} + length <= archiveLength;
    }
};

class CPPackArchive
{
public:
    explicit CPPackArchive(const std::string& path) : m_path(path) {}

    const std::string& GetPath() const { return m_path; }
    const std::unordered_map<std::string, PackEntry>& GetEntries() const { return m_entries; }

    // Adds an entry; false (entry left out) when its offset or length is
    // negative or the path is already there.
    bool AddEntry(const std::string& path, PackEntry entry);
    const PackEntry* FindEntry(const std::string& lowerCasePath) const;

private:
    std::unordered_map<std::string, PackEntry> m_entries;
    std::string m_path;
};

// The registered archives, searched in order for files missing on disk.
// Empty until the host registers archives (see PackArchiveFile.h).
std::vector<CPPackArchive>& g_PackArchives();
