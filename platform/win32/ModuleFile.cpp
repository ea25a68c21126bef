/*
 * Finds the running program's path through the /proc/self/exe link and copies it into the caller's
 * buffer.
 */
#include "platform/win32/ModuleFile.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace
{

constexpr std::size_t kLongestPath = 4096;

} // namespace

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size)
{
    if (module != nullptr || buffer == nullptr || size == 0)
        return 0;
    char path[kLongestPath];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
    // readlink cuts silently, so a full buffer may hold only part of the path.
    if (length <= 0 || static_cast<std::size_t>(length) == sizeof path)
        return 0;
    const std::size_t copied = std::min<std::size_t>(static_cast<std::size_t>(length), size - 1);
    std::memcpy(buffer, path, copied);
    buffer[copied] = '\0';
    // A 20-character path with size 10 copies 9 and returns 10.
    return copied < static_cast<std::size_t>(length) ? size : static_cast<DWORD>(copied);
}
