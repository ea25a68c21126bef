#pragma once
// The object behind a multimedia file handle: a file or a block of memory
// read and written through an I/O buffer. For a memory file the memory itself
// is the buffer. Positions are byte offsets from the start, at most
// 2^31 - 1.

#include "platform/audio/MMSystem.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class MmioFile
{
public:
    // Opens a file by its resolved path with the mmioOpen access flags.
    // `bufferSize` is the I/O buffer handed out by mmioGetInfo (0: none).
    static std::unique_ptr<MmioFile> OpenFile(const std::string& path, DWORD openFlags,
                                              LONG bufferSize, MMRESULT& error);
    // A memory file over `size` bytes at `memory`, which it does not own.
    static std::unique_ptr<MmioFile> OpenMemory(char* memory, LONG size, DWORD openFlags);

    ~MmioFile();
    MmioFile(const MmioFile&) = delete;
    MmioFile& operator=(const MmioFile&) = delete;

    LONG Read(char* destination, LONG count);
    LONG Write(const char* source, LONG count);
    // The new position, or -1 when it would lie before the start, past the
    // largest position, or (memory files) past the memory.
    LONG Seek(LONG offset, int origin);
    std::int64_t Position() const { return m_bufferOffset + static_cast<std::int64_t>(m_next); }
    // Writes what the buffer holds that the file does not.
    bool Flush();

    void GetInfo(MMIOINFO& info) const;
    MMRESULT SetInfo(const MMIOINFO& info);
    MMRESULT Advance(UINT flags);

private:
    MmioFile(std::FILE* file, char* memory, LONG size, DWORD openFlags, bool exposeBuffer);

    char* BufferStart() const;
    std::size_t Capacity() const;
    bool IsMemory() const { return m_memory != nullptr; }
    // Moves the buffer to the current position and fills it from the file.
    bool Refill();
    // Moves the buffer to the current position, empty, for writing.
    bool MoveOnForWriting();
    bool SeekTo(std::int64_t position);

    std::FILE* m_file;
    char* m_memory;
    std::size_t m_memorySize = 0;
    std::vector<char> m_buffer;
    DWORD m_openFlags;
    bool m_exposeBuffer;
    std::int64_t m_bufferOffset = 0;
    std::size_t m_next = 0;
    std::size_t m_endRead = 0;
    bool m_dirty = false;
};
