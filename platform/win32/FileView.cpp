/*
 * Gives read access to part or all of a file through one pointer and size. Both Open calls drop
 * the earlier view, open the file, check its length and pass the range to Map, which leaves short
 * ranges to Copy. The descriptor closes when Open returns, as neither a copy nor a mapping needs
 * it. Pointers from Data end with the next Open or the destructor.
 */
#include "platform/win32/FileView.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Closes the descriptor when the view is made (the mapping keeps the file).
class Descriptor
{
public:
    explicit Descriptor(const std::string& path) : m_fd(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Get() const { return m_fd; }

private:
    int m_fd;
};

// The length of a regular file; -1 for anything else.
std::int64_t RegularFileLength(int fd)
{
    struct stat status = {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return -1;
    return status.st_size;
}

} // namespace

FileView::~FileView()
{
    Close();
}

bool FileView::Open(const std::string& path, std::int64_t maxLength)
{
    // Done first, so a failed Open leaves an empty view and not the old one.
    Close();
    const Descriptor file(path);
    const std::int64_t fileLength = file.Get() < 0 ? -1 : RegularFileLength(file.Get());
    return fileLength >= 0 && fileLength <= maxLength && Map(file.Get(), 0, fileLength);
}

bool FileView::Open(const std::string& path, std::int64_t offset, std::int64_t length)
{
    Close();
    const Descriptor file(path);
    if (file.Get() < 0 || offset < 0 || length < 0)
        return false;
    const std::int64_t fileLength = RegularFileLength(file.Get());
    // Written as a subtraction because offset + length could overflow; the test before it keeps
    // the difference from going negative.
    if (fileLength < 0 || offset > fileLength || length > fileLength - offset)
        return false;
    return Map(file.Get(), offset, length);
}

bool FileView::Map(int fd, std::int64_t offset, std::int64_t length)
{
    // An empty range succeeds with a null Data and a Size of 0; mmap would reject a length of 0.
    if (length == 0)
        return true;
    if (static_cast<std::uint64_t>(length) <= kCopyLimit)
        return Copy(fd, offset, length);
    const std::int64_t pageSize = sysconf(_SC_PAGESIZE);
    // mmap needs an offset on a page boundary. With 4096-byte pages, offset 10000 maps from 8192,
    // and the data starts 1808 bytes in.
    const std::int64_t mappedFrom = offset - offset % pageSize;
    const auto mappingLength = static_cast<std::size_t>(offset - mappedFrom + length);
    void* mapping = mmap(nullptr, mappingLength, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd,
                         static_cast<off_t>(mappedFrom));
    if (mapping == MAP_FAILED)
        return false;
    // munmap needs the start and length of the mapping, which can differ from those of the view.
    m_mapping = mapping;
    m_mappingLength = mappingLength;
    m_data = static_cast<const char*>(mapping) + (offset - mappedFrom);
    m_size = static_cast<std::size_t>(length);
    return true;
}

// False, with nothing kept, when the file holds fewer bytes than asked.
bool FileView::Copy(int fd, std::int64_t offset, std::int64_t length)
{
    auto copy = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(length));
    std::int64_t done = 0;
    while (done < length)
    {
        // pread may return fewer bytes than asked, so the loop goes on from where it stopped.
        const ssize_t got = pread(fd, copy.get() + done, static_cast<std::size_t>(length - done),
                                  static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        // 0 means the file ended early, perhaps cut after its length was checked.
        if (got <= 0)
            return false;
        done += got;
    }
    // The members change only once every byte is there.
    m_copy = std::move(copy);
    m_data = m_copy.get();
    m_size = static_cast<std::size_t>(length);
    return true;
}

// Works on an empty view too, and the reset fields keep a second call from unmapping twice.
void FileView::Close()
{
    m_copy.reset();
    if (m_mapping != nullptr)
        munmap(m_mapping, m_mappingLength);
    m_mapping = nullptr;
    m_mappingLength = 0;
    m_data = nullptr;
    m_size = 0;
}
