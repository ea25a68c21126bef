/*
 * Keeps a window of a file in memory and serves reads, writes and seeks from it, going to the
 * stream only when the position leaves the window. Byte 0 of the buffer stands for file offset
 * m_bufferOffset, m_next is the current place in it, and the bytes below m_endRead are valid.
 * Changed bytes stay in the buffer until Flush, which must run before the window moves because it
 * writes to the old offset. A memory file has one fixed window over the whole block, so it is
 * never refilled or moved.
 */
#include "platform/audio/MmioFile.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <sys/stat.h>

namespace
{

// LONG is 32-bit here; <climits>' LONG_MAX is the 64-bit long's.
constexpr std::int64_t kLargestPosition = std::numeric_limits<LONG>::max();
// The largest I/O buffer mmioOpen allocates.
constexpr LONG kLargestBuffer = 1 << 24;

// MMIO_CREATE is tested first because it empties an existing file whatever the other flags say.
// Writing without it uses "r+b", which keeps the contents, and both writing modes also allow the
// reads that fill the buffer.
const char* ModeFor(DWORD openFlags)
{
    if ((openFlags & MMIO_CREATE) != 0)
        return "w+b";
    if ((openFlags & (MMIO_WRITE | MMIO_READWRITE)) != 0)
        return "r+b";
    return "rb";
}

// On POSIX systems fopen can open a directory for reading, so the kind of file is checked
// separately.
bool IsRegularFile(const std::string& path)
{
    struct stat status = {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace

std::unique_ptr<MmioFile> MmioFile::OpenFile(const std::string& path, DWORD openFlags,
                                             LONG bufferSize, MMRESULT& error)
{
    if (bufferSize < 0 || bufferSize > kLargestBuffer)
    {
        error = MMIOERR_OUTOFMEMORY;
        return nullptr;
    }
    const bool create = (openFlags & MMIO_CREATE) != 0;
    if (!create && !IsRegularFile(path))
    {
        error = MMIOERR_FILENOTFOUND;
        return nullptr;
    }
    std::FILE* file = std::fopen(path.c_str(), ModeFor(openFlags));
    if (file == nullptr)
    {
        error = MMIOERR_CANNOTOPEN;
        return nullptr;
    }
    // A size of 0 still gets an internal buffer of the default size, but GetInfo hides it and
    // Advance refuses to work on it.
    const bool expose = bufferSize > 0;
    std::unique_ptr<MmioFile> opened(
        new MmioFile(file, nullptr, expose ? bufferSize : MMIO_DEFAULTBUFFER, openFlags, expose));
    error = MMSYSERR_NOERROR;
    return opened;
}

std::unique_ptr<MmioFile> MmioFile::OpenMemory(char* memory, LONG size, DWORD openFlags)
{
    return std::unique_ptr<MmioFile>(new MmioFile(nullptr, memory, size, openFlags, true));
}

MmioFile::MmioFile(std::FILE* file, char* memory, LONG size, DWORD openFlags, bool exposeBuffer)
    : m_file(file), m_memory(memory), m_openFlags(openFlags), m_exposeBuffer(exposeBuffer)
{
    if (IsMemory())
    {
        m_memorySize = static_cast<std::size_t>(size);
        // The whole block counts as valid from the start, so it can be read and sought at once.
        m_endRead = m_memorySize;
    }
    else
    {
        // The vector is not resized after this, so buffer pointers handed out by GetInfo stay
        // valid until the object is destroyed.
        m_buffer.resize(static_cast<std::size_t>(size));
    }
}

// Closes the stream without writing buffered changes; Flush has to come first, as in mmioClose.
MmioFile::~MmioFile()
{
    if (m_file != nullptr)
        std::fclose(m_file);
}

char* MmioFile::BufferStart() const
{
    return IsMemory() ? m_memory : const_cast<char*>(m_buffer.data());
}

std::size_t MmioFile::Capacity() const
{
    return IsMemory() ? m_memorySize : m_buffer.size();
}

LONG MmioFile::Read(char* destination, LONG count)
{
    if (count < 0)
        return -1;
    std::size_t done = 0;
    const auto wanted = static_cast<std::size_t>(count);
    while (done < wanted)
    {
        if (m_next >= m_endRead)
        {
            if (IsMemory())
                break;
            if (!Refill())
                return -1;
            // A refill that succeeds but brings no bytes means the end of the file, and the count
            // so far is returned.
            if (m_endRead == 0)
                break;
        }
        const std::size_t part = std::min(wanted - done, m_endRead - m_next);
        std::memcpy(destination + done, BufferStart() + m_next, part);
        m_next += part;
        done += part;
    }
    return static_cast<LONG>(done);
}

LONG MmioFile::Write(const char* source, LONG count)
{
    // A write that would pass the largest position is refused whole, before any byte is copied.
    if (count < 0 || Position() + count > kLargestPosition)
        return -1;
    std::size_t done = 0;
    const auto wanted = static_cast<std::size_t>(count);
    while (done < wanted)
    {
        if (m_next >= Capacity())
        {
            // A full memory file cannot grow, so the caller gets a short count.
            if (IsMemory())
                break;
            if (!MoveOnForWriting())
                return -1;
        }
        const std::size_t part = std::min(wanted - done, Capacity() - m_next);
        std::memcpy(BufferStart() + m_next, source + done, part);
        m_next += part;
        // Overwriting the middle of the window must not cut off the valid bytes behind it: with
        // 100 valid bytes, writing 4 at 10 leaves m_endRead at 100. Writing past the end extends
        // it.
        m_endRead = std::max(m_endRead, m_next);
        m_dirty = true;
        done += part;
    }
    return static_cast<LONG>(done);
}

LONG MmioFile::Seek(LONG offset, int origin)
{
    std::int64_t base = 0;
    if (origin == SEEK_CUR)
    {
        base = Position();
    }
    else if (origin == SEEK_END)
    {
        if (IsMemory())
        {
            base = static_cast<std::int64_t>(m_memorySize);
        }
        else
        {
            // Buffered writes may reach past the end on disk, so they are flushed before
            // measuring. With 100 bytes on disk and writes buffered up to 120, the end would
            // otherwise come out as 100.
            if (!Flush() || std::fseek(m_file, 0, SEEK_END) != 0)
                return -1;
            base = std::ftell(m_file);
        }
    }
    else if (origin != SEEK_SET)
    {
        return -1;
    }
    const std::int64_t target = base + offset;
    if (target < 0 || target > kLargestPosition || !SeekTo(target))
        return -1;
    return static_cast<LONG>(target);
}

bool MmioFile::SeekTo(std::int64_t position)
{
    // The end of the valid bytes is itself allowed: with offset 8192 and 100 valid bytes, 8192 to
    // 8292 need only a new m_next. Elsewhere the window is emptied at the target and the next read
    // or write does the file work.
    if (position >= m_bufferOffset &&
        position <= m_bufferOffset + static_cast<std::int64_t>(m_endRead))
    {
        m_next = static_cast<std::size_t>(position - m_bufferOffset);
        return true;
    }
    if (IsMemory() || !Flush())
        return false;
    m_bufferOffset = position;
    m_next = 0;
    m_endRead = 0;
    return true;
}

bool MmioFile::Flush()
{
    if (!m_dirty || IsMemory())
    {
        m_dirty = false;
        return true;
    }
    // The seek puts the bytes in their place and is also what C requires when a stream turns from
    // reading to writing. fflush brings write errors out here, and m_dirty stays set on failure so
    // the data is not forgotten.
    if (std::fseek(m_file, static_cast<long>(m_bufferOffset), SEEK_SET) != 0 ||
        std::fwrite(m_buffer.data(), 1, m_endRead, m_file) != m_endRead || std::fflush(m_file) != 0)
        return false;
    m_dirty = false;
    return true;
}

bool MmioFile::Refill()
{
    if (IsMemory())
        return true;
    if (!Flush())
        return false;
    // Position() is computed from both fields, so the offset must be set before m_next is cleared:
    // offset 8192 with m_next 8192 gives 16384. MoveOnForWriting depends on the same order.
    m_bufferOffset = Position();
    m_next = 0;
    m_endRead = 0;
    if (std::fseek(m_file, static_cast<long>(m_bufferOffset), SEEK_SET) != 0)
        return false;
    const std::int64_t room = std::min<std::int64_t>(static_cast<std::int64_t>(Capacity()),
                                                     kLargestPosition - m_bufferOffset);
    m_endRead = std::fread(m_buffer.data(), 1, static_cast<std::size_t>(room), m_file);
    // A short read is normal at the end of the file; only the stream's error flag counts as
    // failure.
    return std::ferror(m_file) == 0;
}

bool MmioFile::MoveOnForWriting()
{
    if (!Flush())
        return false;
    m_bufferOffset = Position();
    m_next = 0;
    m_endRead = 0;
    return true;
}

void MmioFile::GetInfo(MMIOINFO& info) const
{
    info.dwFlags = m_openFlags | (m_dirty ? MMIO_DIRTY : 0);
    info.fccIOProc = IsMemory() ? FOURCC_MEM : FOURCC_DOS;
    info.pIOProc = nullptr;
    info.wErrorRet = 0;
    if (!m_exposeBuffer)
    {
        info.cchBuffer = 0;
        info.pchBuffer = info.pchNext = info.pchEndRead = info.pchEndWrite = nullptr;
    }
    else
    {
        char* start = BufferStart();
        info.cchBuffer = static_cast<LONG>(Capacity());
        info.pchBuffer = start;
        info.pchNext = start + m_next;
        info.pchEndRead = start + m_endRead;
        info.pchEndWrite = start + Capacity();
    }
    info.lBufOffset = static_cast<LONG>(m_bufferOffset);
    // The offset just past the valid bytes: a window at 8192 holding 100 bytes reports 8292.
    info.lDiskOffset = static_cast<LONG>(m_bufferOffset + static_cast<std::int64_t>(m_endRead));
}

MMRESULT MmioFile::SetInfo(const MMIOINFO& info)
{
    if (!m_exposeBuffer)
        return MMSYSERR_NOERROR;
    char* start = BufferStart();
    const bool dirty = (info.dwFlags & MMIO_DIRTY) != 0;
    if (info.pchNext < start || info.pchNext > start + Capacity())
        return MMSYSERR_INVALPARAM;
    const auto next = static_cast<std::size_t>(info.pchNext - start);
    // Without MMIO_DIRTY the caller has only read, so it cannot have gone past the valid bytes.
    // With it, the caller has stored bytes up to pchNext, and the valid range grows to cover them.
    if (!dirty && next > m_endRead)
        return MMSYSERR_INVALPARAM;
    m_next = next;
    // A record without the flag leaves m_dirty alone, so writes already pending are not lost. In a
    // memory file the bytes are already in place.
    if (dirty)
    {
        m_dirty = !IsMemory();
        m_endRead = std::max(m_endRead, m_next);
    }
    return MMSYSERR_NOERROR;
}

MMRESULT MmioFile::Advance(UINT flags)
{
    if (!m_exposeBuffer)
        return MMIOERR_UNBUFFERED;
    // Flushing here first lets a failed write be told apart from a failed read, since Refill
    // reports both as false.
    if (!Flush())
        return MMIOERR_CANNOTWRITE;
    if (IsMemory())
        return MMSYSERR_NOERROR;
    if (flags == MMIO_WRITE)
        return MoveOnForWriting() ? MMSYSERR_NOERROR : MMIOERR_CANNOTWRITE;
    return Refill() ? MMSYSERR_NOERROR : MMIOERR_CANNOTREAD;
}
