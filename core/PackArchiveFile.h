#pragma once
// Reading and writing pack archives, and registering them for CPDataFile.
//
// Layout (every integer a little-endian signed 32-bit value):
//
//   magic           4 bytes "PPAK"
//   directory size  D, the number of directory bytes that follow
//   directory       entry count N, then N entries of:
//                     path length L, L path bytes (no terminator),
//                     offset of the file's bytes from the archive's start,
//                     length of the file's bytes
//   file bytes      each file scrambled on its own (key index 0 at its
//                   first byte), at the offsets the directory gives
//
// Paths are matched lower-cased. An entry whose bytes do not lie inside the
// archive is left out, so its file counts as missing.

#include "core/PPackArchive.h"
#include "platform/win32/Win32Types.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct PackFile
{
    std::string path;
    std::string bytes;
};

// Parses the directory from `head`, the archive's first bytes (at least the
// header and the directory), into `archive`; `archiveLength` is the whole
// archive's length. False, with `archive` unchanged, when the header or the
// directory is malformed or cut short.
bool ParsePackArchive(std::span<const char> head, std::int64_t archiveLength,
                      CPPackArchive& archive);

// Reads the archive's directory and appends the archive to g_PackArchives().
HRESULT AddPackArchive(const std::string& path);

// Writes an archive holding `files` in the layout above.
HRESULT WritePackArchive(const std::string& path, const std::vector<PackFile>& files);
