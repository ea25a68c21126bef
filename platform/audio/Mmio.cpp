/*
 * Maps the C-style mmio calls onto MmioFile objects held in one process-wide table, and builds
 * RIFF chunk handling on top of their reads, writes and seeks. A handle is the address of its
 * object, and each call looks it up in the table before touching it, so a closed handle is refused
 * rather than followed. For reading, a caller descends into a chunk, reads its data, then ascends
 * past it. For writing, mmioCreateChunk puts down a header with a provisional size, the data
 * follows, and mmioAscend corrects that size from the position reached.
 */
#include "platform/audio/MMSystem.h"
#include "platform/audio/MmioFile.h"

#include "platform/win32/PathResolver.h"

#include <cstdint>
#include <limits>
#include <map>
#include <memory>

namespace
{

// LONG is 32-bit here; <climits>' LONG_MAX is the 64-bit long's.
constexpr std::int64_t kLargestPosition = std::numeric_limits<LONG>::max();
// MMIO_READ is 0 and so needs no bit here; an open request with a bit outside this mask is
// refused.
constexpr DWORD kOfferedOpenFlags = MMIO_WRITE | MMIO_READWRITE | MMIO_CREATE | MMIO_ALLOCBUF;

std::map<HMMIO, std::unique_ptr<MmioFile>>& OpenFiles()
{
    static std::map<HMMIO, std::unique_ptr<MmioFile>> files;
    return files;
}

MmioFile* FromHandle(HMMIO handle)
{
    auto& files = OpenFiles();
    const auto found = files.find(handle);
    return found == files.end() ? nullptr : found->second.get();
}

// Reads the address before the move, since the unique_ptr is empty afterwards. The table then owns
// the object until mmioClose erases it.
HMMIO Register(std::unique_ptr<MmioFile> file)
{
    const auto handle = reinterpret_cast<HMMIO>(file.get());
    OpenFiles().emplace(handle, std::move(file));
    return handle;
}

HMMIO Refuse(LPMMIOINFO info, MMRESULT error)
{
    if (info != nullptr)
        info->wErrorRet = error;
    return nullptr;
}

std::unique_ptr<MmioFile> OpenMemoryFile(LPMMIOINFO info, DWORD openFlags, MMRESULT& error)
{
    if (info->pchBuffer == nullptr || info->cchBuffer <= 0)
    {
        error = MMSYSERR_INVALPARAM;
        return nullptr;
    }
    error = MMSYSERR_NOERROR;
    return MmioFile::OpenMemory(info->pchBuffer, info->cchBuffer, openFlags);
}

std::unique_ptr<MmioFile> OpenDiskFile(LPSTR fileName, LPMMIOINFO info, DWORD openFlags,
                                       MMRESULT& error)
{
    if (fileName == nullptr)
    {
        error = MMSYSERR_INVALPARAM;
        return nullptr;
    }
    LONG bufferSize = 0;
    if ((openFlags & MMIO_ALLOCBUF) != 0)
    {
        // cchBuffer counts only together with MMIO_ALLOCBUF, and 0 there means 8192 bytes. A
        // negative size is passed on unchanged and MmioFile::OpenFile refuses it.
        const LONG asked = info != nullptr ? info->cchBuffer : 0;
        bufferSize = asked != 0 ? asked : MMIO_DEFAULTBUFFER;
    }
    return MmioFile::OpenFile(ResolvePath(fileName), openFlags, bufferSize, error);
}

bool ReadWord(MmioFile& file, DWORD& value)
{
    unsigned char bytes[4] = {};
    if (file.Read(reinterpret_cast<char*>(bytes), 4) != 4)
        return false;
    // RIFF words are little-endian, and building them by shifts gives the same value on any host.
    // The bytes 10 27 00 00 (hex) become 0x2710, or 10000, and the bytes of "RIFF" become
    // FOURCC_RIFF.
    value = static_cast<DWORD>(bytes[0]) | (static_cast<DWORD>(bytes[1]) << 8) |
            (static_cast<DWORD>(bytes[2]) << 16) | (static_cast<DWORD>(bytes[3]) << 24);
    return true;
}

bool WriteWord(MmioFile& file, DWORD value)
{
    const char bytes[4] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                           static_cast<char>((value >> 16) & 0xFF),
                           static_cast<char>((value >> 24) & 0xFF)};
    return file.Write(bytes, 4) == 4;
}

// Takes 64 bits because a chunk size read from a file can put the target beyond what a LONG holds;
// the range is checked before the narrowing cast.
bool SeekTo(MmioFile& file, std::int64_t position)
{
    return position >= 0 && position <= kLargestPosition &&
           file.Seek(static_cast<LONG>(position), SEEK_SET) >= 0;
}

bool HasFormType(FOURCC id)
{
    return id == FOURCC_RIFF || id == FOURCC_LIST;
}

// Tests the flags in a fixed order, so MMIO_FINDCHUNK wins if several are set. With no search flag
// the first chunk met is accepted, which lets a caller walk through chunks one by one.
bool Matches(const MMCKINFO& found, const MMCKINFO& wanted, UINT flags)
{
    if ((flags & MMIO_FINDCHUNK) != 0)
        return found.ckid == wanted.ckid;
    if ((flags & MMIO_FINDRIFF) != 0)
        return found.ckid == FOURCC_RIFF && found.fccType == wanted.fccType;
    if ((flags & MMIO_FINDLIST) != 0)
        return found.ckid == FOURCC_LIST && found.fccType == wanted.fccType;
    return true;
}

// Reads the chunk header at the current position.
bool ReadChunkHeader(MmioFile& file, MMCKINFO& chunk)
{
    const std::int64_t start = file.Position();
    if (start + 8 > kLargestPosition || !ReadWord(file, chunk.ckid) ||
        !ReadWord(file, chunk.cksize))
        return false;
    // The data offset points just past the id and size, so for RIFF and LIST the form type counts
    // as the first four data bytes. Reading it leaves the position at the first child chunk,
    // dwDataOffset + 4.
    chunk.dwDataOffset = static_cast<DWORD>(start + 8);
    chunk.fccType = 0;
    chunk.dwFlags = 0;
    return !HasFormType(chunk.ckid) || ReadWord(file, chunk.fccType);
}

// Chunks start on even boundaries relative to their data, so an odd size is followed by a pad byte
// that cksize leaves out. Data at 20 with size 5 ends at 20 + 5 + 1 = 26. The sum is done in 64
// bits so that a huge size cannot wrap.
std::int64_t ChunkEnd(const MMCKINFO& chunk)
{
    return static_cast<std::int64_t>(chunk.dwDataOffset) + chunk.cksize + (chunk.cksize & 1);
}

// Takes the current position as the end of the data, so the caller must stand there when it
// ascends. For data at 20 and a position of 25 the size is 5: it is written at 16, the pad byte
// goes to 25, and the caller moves on to 26.
MMRESULT WriteCreatedChunkSize(MmioFile& file, MMCKINFO& chunk)
{
    const std::int64_t end = file.Position();
    const std::int64_t size = end - chunk.dwDataOffset;
    if (size < 0)
        return MMIOERR_CANNOTSEEK;
    if (static_cast<DWORD>(size) != chunk.cksize)
    {
        // The size field is the four bytes just before the data. This seek leaves the end of the
        // chunk, which is why the padding step below seeks back to it.
        if (!SeekTo(file, chunk.dwDataOffset - 4) || !WriteWord(file, static_cast<DWORD>(size)))
            return MMIOERR_CANNOTWRITE;
        chunk.cksize = static_cast<DWORD>(size);
    }
    if ((size & 1) != 0)
    {
        const char pad = 0;
        if (!SeekTo(file, end) || file.Write(&pad, 1) != 1)
            return MMIOERR_CANNOTWRITE;
    }
    // Clearing the mark keeps a second mmioAscend on the same record from measuring the chunk
    // again from a later position.
    chunk.dwFlags &= ~MMIO_DIRTY;
    return MMSYSERR_NOERROR;
}

} // namespace

HMMIO mmioOpen(LPSTR fileName, LPMMIOINFO info, DWORD openFlags)
{
    if ((openFlags & ~kOfferedOpenFlags) != 0 || (info != nullptr && info->pIOProc != nullptr))
        return Refuse(info, MMSYSERR_INVALPARAM);
    MMRESULT error = MMSYSERR_NOERROR;
    // A memory file is chosen by fccIOProc alone, and fileName is then ignored.
    const bool memory = info != nullptr && info->fccIOProc == FOURCC_MEM;
    std::unique_ptr<MmioFile> file = memory ? OpenMemoryFile(info, openFlags, error)
                                            : OpenDiskFile(fileName, info, openFlags, error);
    if (file == nullptr)
        return Refuse(info, error);
    if (info != nullptr)
        info->wErrorRet = MMSYSERR_NOERROR;
    return Register(std::move(file));
}

MMRESULT mmioClose(HMMIO handle, UINT)
{
    MmioFile* file = FromHandle(handle);
    if (file == nullptr)
        return MMSYSERR_INVALHANDLE;
    // The flush result is kept because the erase destroys the object. The handle is gone even when
    // the flush fails, so the close cannot be retried.
    const bool flushed = file->Flush();
    OpenFiles().erase(handle);
    return flushed ? MMSYSERR_NOERROR : MMIOERR_CANNOTWRITE;
}

LONG mmioRead(HMMIO handle, HPSTR buffer, LONG count)
{
    MmioFile* file = FromHandle(handle);
    if (file == nullptr || (buffer == nullptr && count != 0))
        return -1;
    return file->Read(buffer, count);
}

LONG mmioWrite(HMMIO handle, const char* buffer, LONG count)
{
    MmioFile* file = FromHandle(handle);
    if (file == nullptr || (buffer == nullptr && count != 0))
        return -1;
    return file->Write(buffer, count);
}

LONG mmioSeek(HMMIO handle, LONG offset, int origin)
{
    MmioFile* file = FromHandle(handle);
    return file == nullptr ? -1 : file->Seek(offset, origin);
}

MMRESULT mmioGetInfo(HMMIO handle, LPMMIOINFO info, UINT)
{
    MmioFile* file = FromHandle(handle);
    if (file == nullptr)
        return MMSYSERR_INVALHANDLE;
    if (info == nullptr)
        return MMSYSERR_INVALPARAM;
    file->GetInfo(*info);
    info->hmmio = handle;
    return MMSYSERR_NOERROR;
}

MMRESULT mmioSetInfo(HMMIO handle, LPCMMIOINFO info, UINT)
{
    MmioFile* file = FromHandle(handle);
    if (file == nullptr)
        return MMSYSERR_INVALHANDLE;
    return info == nullptr ? MMSYSERR_INVALPARAM : file->SetInfo(*info);
}

MMRESULT mmioAdvance(HMMIO handle, LPMMIOINFO info, UINT flags)
{
    MmioFile* file = FromHandle(handle);
    if (file == nullptr)
        return MMSYSERR_INVALHANDLE;
    if (flags != MMIO_READ && flags != MMIO_WRITE)
        return MMSYSERR_INVALPARAM;
    if (info != nullptr)
    {
        // The caller may have moved pchNext through the buffer directly, so its progress is taken
        // over before the buffer moves. If the record is refused, nothing is flushed or advanced.
        if (const MMRESULT taken = file->SetInfo(*info); taken != MMSYSERR_NOERROR)
            return taken;
    }
    const MMRESULT advanced = file->Advance(flags);
    // Refreshed after a failed advance too, so the caller's pointers match the state the file is
    // really in.
    if (info != nullptr)
        mmioGetInfo(handle, info, 0);
    return advanced;
}

// Searches forward from the current position among chunks of one level, never inside a chunk it
// skips. The caller's record serves as the pattern and is overwritten only on a match. A failed
// search does not restore the position, so the caller must seek back before looking for another
// chunk.
MMRESULT mmioDescend(HMMIO handle, LPMMCKINFO chunk, LPCMMCKINFO parent, UINT flags)
{
    MmioFile* file = FromHandle(handle);
    if (file == nullptr)
        return MMSYSERR_INVALHANDLE;
    if (chunk == nullptr)
        return MMSYSERR_INVALPARAM;
    const std::int64_t limit =
        parent != nullptr ? static_cast<std::int64_t>(parent->dwDataOffset) + parent->cksize
                          : kLargestPosition;
    MMCKINFO found;
    // A header needs 8 bytes before the parent's end. A parent with data at 8 and size 36 ends at
    // 44, so a child may start at 36 at the latest.
    while (file->Position() + 8 <= limit)
    {
        if (!ReadChunkHeader(*file, found))
            return MMIOERR_CHUNKNOTFOUND;
        if (Matches(found, *chunk, flags))
        {
            *chunk = found;
            return MMSYSERR_NOERROR;
        }
        if (!SeekTo(*file, ChunkEnd(found)))
            return MMIOERR_CHUNKNOTFOUND;
    }
    return MMIOERR_CHUNKNOTFOUND;
}

MMRESULT mmioAscend(HMMIO handle, LPMMCKINFO chunk, UINT)
{
    MmioFile* file = FromHandle(handle);
    if (file == nullptr)
        return MMSYSERR_INVALHANDLE;
    if (chunk == nullptr)
        return MMSYSERR_INVALPARAM;
    // MMIO_DIRTY is set by mmioCreateChunk and cleared by a descend, so only chunks being written
    // have their size corrected; for others the position within the data does not matter.
    if ((chunk->dwFlags & MMIO_DIRTY) != 0)
    {
        if (const MMRESULT written = WriteCreatedChunkSize(*file, *chunk);
            written != MMSYSERR_NOERROR)
            return written;
    }
    return SeekTo(*file, ChunkEnd(*chunk)) ? MMSYSERR_NOERROR : MMIOERR_CANNOTSEEK;
}

MMRESULT mmioCreateChunk(HMMIO handle, LPMMCKINFO chunk, UINT flags)
{
    MmioFile* file = FromHandle(handle);
    if (file == nullptr)
        return MMSYSERR_INVALHANDLE;
    if (chunk == nullptr)
        return MMSYSERR_INVALPARAM;
    if ((flags & MMIO_CREATERIFF) != 0)
        chunk->ckid = FOURCC_RIFF;
    else if ((flags & MMIO_CREATELIST) != 0)
        chunk->ckid = FOURCC_LIST;
    const std::int64_t start = file->Position();
    // Leaves room for the largest header, 12 bytes with a form type, before anything is written.
    // The caller's cksize goes out as a first guess; if it proves right, mmioAscend need not
    // rewrite it.
    if (start + 12 > kLargestPosition || !WriteWord(*file, chunk->ckid) ||
        !WriteWord(*file, chunk->cksize) ||
        (HasFormType(chunk->ckid) && !WriteWord(*file, chunk->fccType)))
        return MMIOERR_CANNOTWRITE;
    chunk->dwDataOffset = static_cast<DWORD>(start + 8);
    chunk->dwFlags = MMIO_DIRTY;
    return MMSYSERR_NOERROR;
}
