#pragma once
// A read-only view of a range of a file's bytes. A range longer than
// kCopyLimit is mapped from the system's file cache instead of copied through
// a read call, its pages brought in when the view opens, so reading the view
// does not fault a page at a time. A shorter one is read into the view's own
// buffer: for small files mapping and unmapping cost more than the copy.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class FileView
{
public:
    static constexpr std::size_t kCopyLimit = 64 * 1024;

    FileView() = default;
    ~FileView();
    FileView(const FileView&) = delete;
    FileView& operator=(const FileView&) = delete;

    // Maps `length` bytes from `offset` of the regular file at `path` (a real
    // path, already resolved). False, with nothing mapped, when the file does
    // not open, is not a regular file, or does not hold the whole range.
    bool Open(const std::string& path, std::int64_t offset, std::int64_t length);
    // Maps the whole file; false as above or when it is longer than `maxLength`.
    bool Open(const std::string& path, std::int64_t maxLength);

    const char* Data() const { return m_data; }
    std::size_t Size() const { return m_size; }

private:
    bool Map(int fd, std::int64_t offset, std::int64_t length);
    bool Copy(int fd, std::int64_t offset, std::int64_t length);
    void Close();

    std::unique_ptr<char[]> m_copy;
    void* m_mapping = nullptr;
    std::size_t m_mappingLength = 0;
    const char* m_data = nullptr;
    std::size_t m_size = 0;
};
