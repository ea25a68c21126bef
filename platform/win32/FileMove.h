#pragma once
// File attributes and moves, as the engine's Win32 calls make them. Paths
// are real paths, already resolved.
//
// A file is read-only (FILE_ATTRIBUTE_READONLY) when its mode gives nobody
// write permission. MoveFileExA with MOVEFILE_REPLACE_EXISTING replaces an
// existing file in one rename, and refuses (ERROR_ACCESS_DENIED) to replace a
// read-only one, as the real call does; with MOVEFILE_WRITE_THROUGH it
// returns only once the moved file's data and the rename itself are on the
// disk (the file is flushed before the rename and its folder after it).

#include "platform/win32/Win32Types.h"

#include <cstdint>

inline constexpr HRESULT E_ACCESSDENIED = MakeHResult(0x80070005u);

inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1u;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10u;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80u;

inline constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1u;
inline constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x8u;

inline constexpr DWORD ERROR_FILE_NOT_FOUND = 2u;
inline constexpr DWORD ERROR_ACCESS_DENIED = 5u;
inline constexpr DWORD ERROR_ALREADY_EXISTS = 183u;
inline constexpr DWORD ERROR_WRITE_FAULT = 29u;

// The attributes of the file or folder, INVALID_FILE_ATTRIBUTES when there is none.
DWORD GetFileAttributesA(LPCSTR path);
// Sets or clears the read-only attribute (the other attributes are kept);
// FALSE when there is no such file.
BOOL SetFileAttributesA(LPCSTR path, DWORD attributes);
// Moves `from` to `to`; FALSE (GetLastError tells why) when it did not.
BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags);
// The reason the last call of this file failed.
DWORD GetLastError();

// How many files and folders write-through moves have flushed to disk since
// the process started.
struct DiskFlushCounts
{
    std::uint64_t files = 0;
    std::uint64_t folders = 0;
};
DiskFlushCounts GetDiskFlushCounts();
