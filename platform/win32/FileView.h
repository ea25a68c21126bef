#pragma once
// A read-only view of a range of a file's bytes, mapped from the system's
// file cache instead of copied through a read call. The pages are brought in
// when the view opens, so reading the view does not fault a page at a time.

#include <cstddef>
#include <cstdint>
#include <string>

class FileView
{
public:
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
    void Close();

    void* m_mapping = nullptr;
    std::size_t m_mappingLength = 0;
    const char* m_data = nullptr;
    std::size_t m_size = 0;
};
