#pragma once
// Checks on names that scripts hand to the engine for files and links. Web
// links are checked with the platform's IsWebAddress, included here for the
// script functions that accept either.

#include "platform/win32/WebAddress.h"

#include <string_view>

// True for a relative path that stays inside the game folder: not empty, no
// zero byte, no colon (so no drive letter and no scheme such as "file:" or
// "http:"), no leading slash or backslash and no ".." component.
bool IsGameFolderPath(std::string_view path);

// True for a name that the shell would start as a program rather than open as
// a document: its extension, ignoring case and the dots and blanks that file
// names lose at their end, is one of a program or a command script.
bool IsProgramFileName(std::string_view name);
