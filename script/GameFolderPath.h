#pragma once
// Checks on names that scripts hand to the engine for files and links.

#include <string_view>

// True for a relative path that stays inside the game folder: not empty, no
// zero byte, no colon (so no drive letter and no scheme such as "file:" or
// "http:"), no leading slash or backslash and no ".." component.
bool IsGameFolderPath(std::string_view path);

// True for an "http://" or "https://" address (any case) with something after
// the scheme and no blanks or control characters.
bool IsWebAddress(std::string_view address);
