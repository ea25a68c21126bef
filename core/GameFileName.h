#pragma once
// The names under which the game's files and scripts ask for files of the
// game folder.

#include "core/GameFolderPath.h"
#include "platform/win32/Win32Types.h"

#include <string_view>

// True for a name that can name a file of the game folder: a game-folder path
// (IsGameFolderPath) shorter than MAX_PATH. A longer name names no file on
// the platform, and resolving it component by component takes time that
// grows with the square of its length, so it is refused before that.
inline bool IsGameFileName(std::string_view name)
{
    return name.size() < MAX_PATH && IsGameFolderPath(name);
}
