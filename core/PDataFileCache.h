#pragma once
// The data files read on this thread while the cache is open, kept by
// lower-cased path (and scramble flag), so that a file read again is copied
// from memory instead of read from disk or a pack archive: every placement of
// a scene reads its description, mesh file and XML description. A level load
// keeps one open for its length; the next load opens a new one and reads every
// file anew, so a file changed between two loads is seen.
//
// Only the outermost cache of a thread is used; one opened inside it keeps
// nothing. Files longer than kMaxFileBytes, and files past kMaxTotalBytes in
// all, are not kept.

#include <cstddef>
#include <string>
#include <unordered_map>

class CPDataFileCache
{
public:
    static constexpr std::size_t kMaxFileBytes = std::size_t{1} << 20;
    static constexpr std::size_t kMaxTotalBytes = std::size_t{64} << 20;

    // Opens the cache for this thread unless one is open already.
    CPDataFileCache();
    ~CPDataFileCache();
    CPDataFileCache(const CPDataFileCache&) = delete;
    CPDataFileCache& operator=(const CPDataFileCache&) = delete;

    // The cache open on this thread, or null.
    static CPDataFileCache* Current();

    // The bytes kept under the key, or null.
    const std::string* Find(const std::string& key) const;
    // Keeps a copy of the bytes under the key, unless they are too many.
    void Keep(const std::string& key, const char* bytes, std::size_t size);
    std::size_t GetFileCount() const { return m_files.size(); }

private:
    std::unordered_map<std::string, std::string> m_files;
    std::size_t m_totalBytes = 0;
    bool m_open = false;
};
