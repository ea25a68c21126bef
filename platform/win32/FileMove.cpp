/*
 * Carries out Win32 attribute and move calls with POSIX ones. Each call checks its paths with
 * stat, acts, and on failure stores a Win32 error for the calling thread, which GetLastError hands
 * back. Read-only is judged from the mode bits in one place, so what SetFileAttributesA clears is
 * what MoveFileExA later refuses to replace.
 */
#include "platform/win32/FileMove.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// One value per thread, as in Win32. A call that succeeds leaves it alone, so it means something
// only right after a failure.
thread_local DWORD t_lastError = 0;
DiskFlushCounts g_flushCounts;

BOOL Fail(DWORD error)
{
    t_lastError = error;
    return FALSE;
}

// Takes an errno value, which must be read before another system call can change it.
DWORD ErrorOf(int error)
{
    switch (error)
    {
    case ENOENT:
    case ENOTDIR:
        return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    default:
        return ERROR_WRITE_FAULT;
    }
}

bool IsReadOnly(const struct stat& status)
{
    // Write permission for owner, group or others is enough to make it writable: 0444 is
    // read-only, 0464 is not.
    return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    // "/a" gives "/", since cutting at slash 0 would leave an empty path; "a/b" gives "a".
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Flushes the file's (or folder's) data and entry to the disk.
bool FlushToDisk(const std::string& path, int flags)
{
    const int fd = open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool flushed = fsync(fd) == 0;
    close(fd);
    return flushed;
}

} // namespace

DWORD GetFileAttributesA(LPCSTR path)
{
    struct stat status;
    if (path == nullptr || stat(path, &status) != 0)
    {
        t_lastError = ERROR_FILE_NOT_FOUND;
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD attributes = S_ISDIR(status.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : 0u;
    if (IsReadOnly(status))
        attributes |= FILE_ATTRIBUTE_READONLY;
    // NORMAL stands alone, only when no other attribute is set.
    return attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
}

BOOL SetFileAttributesA(LPCSTR path, DWORD attributes)
{
    struct stat status;
    if (path == nullptr || stat(path, &status) != 0)
        return Fail(ERROR_FILE_NOT_FOUND);
    // Drops the file type bits and keeps the permissions. Setting read-only turns 0664 into 0444;
    // clearing it then gives 0644, as only the owner's bit returns.
    mode_t mode = status.st_mode & 07777;
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0)
        mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    else
        mode |= S_IWUSR;
    if (chmod(path, mode) != 0)
        return Fail(ErrorOf(errno));
    return TRUE;
}

BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags)
{
    if (from == nullptr || to == nullptr)
        return Fail(ERROR_FILE_NOT_FOUND);
    struct stat target;
    if (stat(to, &target) == 0)
    {
        if ((flags & MOVEFILE_REPLACE_EXISTING) == 0)
            return Fail(ERROR_ALREADY_EXISTS);
        if (IsReadOnly(target) || S_ISDIR(target.st_mode))
            return Fail(ERROR_ACCESS_DENIED);
    }
    const bool writeThrough = (flags & MOVEFILE_WRITE_THROUGH) != 0;
    if (writeThrough)
    {
        // Must come before the rename, or a crash could leave the new name on data that never
        // reached the disk.
        if (!FlushToDisk(from, O_RDONLY))
            return Fail(ErrorOf(errno));
        ++g_flushCounts.files;
    }
    if (rename(from, to) != 0)
        return Fail(ErrorOf(errno));
    if (writeThrough)
    {
        // The rename changes the folder's entries, so the folder needs its own flush.
        if (!FlushToDisk(FolderOf(to), O_RDONLY | O_DIRECTORY))
            return Fail(ERROR_WRITE_FAULT);
        ++g_flushCounts.folders;
    }
    return TRUE;
}

DWORD GetLastError()
{
    return t_lastError;
}

DiskFlushCounts GetDiskFlushCounts()
{
    return g_flushCounts;
}
