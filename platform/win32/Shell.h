#pragma once
// ShellExecuteA and WinExec over a process starter. ShellExecuteA decides by
// the name alone: a program name (".exe") of the working folder that names
// an executable regular file is started directly (posix_spawn, no shell);
// the other program names (".com", ".bat", ".cmd") have nothing to start
// them here (SE_ERR_NOASSOC); every document and web address is handed to
// xdg-open as one argument and is never run. A started process keeps
// standard input, output and error and inherits no other descriptor.
// Nothing waits. Tests replace the starter so that nothing is started.

#include "platform/win32/Win32Types.h"

#include <functional>
#include <string>
#include <vector>

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr UINT SE_ERR_FNF = 2;
inline constexpr UINT SE_ERR_NOASSOC = 31;

// Starts `program` with `arguments` (argv[1..]); returns false when it could not be started.
using ProcessStarter =
    std::function<bool(const std::string& program, const std::vector<std::string>& arguments)>;

// Installs a starter (an empty function restores the real one).
void SetProcessStarter(ProcessStarter starter);

HINSTANCE ShellExecuteA(HWND owner, LPCSTR operation, LPCSTR file, LPCSTR parameters,
                        LPCSTR directory, int showCommand);

// Runs a command line. "Notepad.exe <file>" opens the file with the desktop's
// text viewer. Returns a value above 31 on success.
UINT WinExec(LPCSTR commandLine, UINT showCommand);
