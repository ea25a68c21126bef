/*
 * Cuts the program's path after its last slash and puts another file name there.
 */
#include "platform/win32/ProgramFolder.h"

#include "platform/win32/ModuleFile.h"

namespace
{

constexpr DWORD kLongestPath = 4096;

} // namespace

std::string PathBesideProgram(std::string_view fileName)
{
    char program[kLongestPath];
    const DWORD length = GetModuleFileNameA(nullptr, program, kLongestPath);
    // A length equal to the buffer size means a truncated path.
    if (length == 0 || length == kLongestPath)
        return {};
    const std::string path(program, length);
    return path.substr(0, path.rfind('/') + 1).append(fileName);
}
