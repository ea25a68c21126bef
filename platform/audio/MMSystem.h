#pragma once
// The Windows multimedia calls the engine makes: buffered RIFF file I/O over
// files and memory (mmio), the wave format record and the millisecond timer.
//
// A handle is valid from mmioOpen to mmioClose; any other handle is refused
// with MMSYSERR_INVALHANDLE (or -1 where the call returns a count). Sizes and
// offsets are 32-bit as in the real calls; a chunk never reaches past its
// parent or past 2^31 - 1 bytes.

#include "platform/win32/Win32Types.h"

#include <cstdint>

using MMRESULT = UINT;
using FOURCC = DWORD;
using HPSTR = char*;

struct HMMIO__;
using HMMIO = HMMIO__*;

constexpr FOURCC mmioFOURCC(char a, char b, char c, char d)
{
    return static_cast<FOURCC>(static_cast<BYTE>(a)) |
           (static_cast<FOURCC>(static_cast<BYTE>(b)) << 8) |
           (static_cast<FOURCC>(static_cast<BYTE>(c)) << 16) |
           (static_cast<FOURCC>(static_cast<BYTE>(d)) << 24);
}

inline constexpr FOURCC FOURCC_RIFF = mmioFOURCC('R', 'I', 'F', 'F');
inline constexpr FOURCC FOURCC_LIST = mmioFOURCC('L', 'I', 'S', 'T');
inline constexpr FOURCC FOURCC_DOS = mmioFOURCC('D', 'O', 'S', ' ');
inline constexpr FOURCC FOURCC_MEM = mmioFOURCC('M', 'E', 'M', ' ');

inline constexpr MMRESULT MMSYSERR_NOERROR = 0;
inline constexpr MMRESULT MMSYSERR_ERROR = 1;
inline constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
inline constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
inline constexpr MMRESULT MMIOERR_FILENOTFOUND = 257;
inline constexpr MMRESULT MMIOERR_OUTOFMEMORY = 258;
inline constexpr MMRESULT MMIOERR_CANNOTOPEN = 259;
inline constexpr MMRESULT MMIOERR_CANNOTCLOSE = 260;
inline constexpr MMRESULT MMIOERR_CANNOTREAD = 261;
inline constexpr MMRESULT MMIOERR_CANNOTWRITE = 262;
inline constexpr MMRESULT MMIOERR_CANNOTSEEK = 263;
inline constexpr MMRESULT MMIOERR_CANNOTEXPAND = 264;
inline constexpr MMRESULT MMIOERR_CHUNKNOTFOUND = 265;
inline constexpr MMRESULT MMIOERR_UNBUFFERED = 266;

// mmioOpen access and buffering flags.
inline constexpr DWORD MMIO_READ = 0x00000000;
inline constexpr DWORD MMIO_WRITE = 0x00000001;
inline constexpr DWORD MMIO_READWRITE = 0x00000002;
inline constexpr DWORD MMIO_CREATE = 0x00001000;
inline constexpr DWORD MMIO_ALLOCBUF = 0x00010000;
// MMIOINFO::dwFlags: the I/O buffer holds bytes not yet written.
inline constexpr DWORD MMIO_DIRTY = 0x10000000;
// mmioDescend search flags.
inline constexpr UINT MMIO_FINDCHUNK = 0x0010;
inline constexpr UINT MMIO_FINDRIFF = 0x0020;
inline constexpr UINT MMIO_FINDLIST = 0x0040;
// mmioCreateChunk flags.
inline constexpr UINT MMIO_CREATERIFF = 0x0020;
inline constexpr UINT MMIO_CREATELIST = 0x0040;

// The size of the I/O buffer that MMIO_ALLOCBUF allocates when none is named.
inline constexpr LONG MMIO_DEFAULTBUFFER = 8192;

using LPMMIOPROC = LRESULT (*)(LPSTR info, UINT message, LPARAM param1, LPARAM param2);

struct MMIOINFO
{
    DWORD dwFlags = 0;
    FOURCC fccIOProc = 0;
    LPMMIOPROC pIOProc = nullptr; // custom I/O procedures are not offered: must be null
    UINT wErrorRet = 0;
    HANDLE htask = nullptr;
    LONG cchBuffer = 0;
    HPSTR pchBuffer = nullptr;
    HPSTR pchNext = nullptr;
    HPSTR pchEndRead = nullptr;
    HPSTR pchEndWrite = nullptr;
    LONG lBufOffset = 0;
    LONG lDiskOffset = 0;
    DWORD adwInfo[3] = {};
    DWORD dwReserved1 = 0;
    DWORD dwReserved2 = 0;
    HMMIO hmmio = nullptr;
};
using LPMMIOINFO = MMIOINFO*;
using LPCMMIOINFO = const MMIOINFO*;

struct MMCKINFO
{
    FOURCC ckid = 0;
    DWORD cksize = 0;
    FOURCC fccType = 0;
    DWORD dwDataOffset = 0;
    DWORD dwFlags = 0;
};
using LPMMCKINFO = MMCKINFO*;
using LPCMMCKINFO = const MMCKINFO*;

// Opens a file by name (resolved without regard to case) or, with fccIOProc
// FOURCC_MEM in `info`, a memory file over pchBuffer/cchBuffer (the memory is
// the I/O buffer and must outlive the handle). On failure returns null and
// sets info->wErrorRet when `info` is given.
HMMIO mmioOpen(LPSTR fileName, LPMMIOINFO info, DWORD openFlags);
// Writes what the buffer holds and closes the handle.
MMRESULT mmioClose(HMMIO file, UINT flags);
// Bytes read (0 at the end) or -1.
LONG mmioRead(HMMIO file, HPSTR buffer, LONG count);
// Bytes written or -1.
LONG mmioWrite(HMMIO file, const char* buffer, LONG count);
// The new position or -1; `origin` is SEEK_SET, SEEK_CUR or SEEK_END.
LONG mmioSeek(HMMIO file, LONG offset, int origin);
MMRESULT mmioGetInfo(HMMIO file, LPMMIOINFO info, UINT flags);
// Takes back pchNext (which must lie in the buffer) and the MMIO_DIRTY flag.
MMRESULT mmioSetInfo(HMMIO file, LPCMMIOINFO info, UINT flags);
// Writes a dirty buffer, then moves the buffer on: MMIO_READ fills it from
// the file (empty at the end), MMIO_WRITE empties it for writing.
MMRESULT mmioAdvance(HMMIO file, LPMMIOINFO info, UINT flags);
MMRESULT mmioDescend(HMMIO file, LPMMCKINFO chunk, LPCMMCKINFO parent, UINT flags);
MMRESULT mmioAscend(HMMIO file, LPMMCKINFO chunk, UINT flags);
MMRESULT mmioCreateChunk(HMMIO file, LPMMCKINFO chunk, UINT flags);

// Milliseconds since the process started, wrapping at 2^32.
DWORD timeGetTime();
