#pragma once
// Files that lie in the running program's own folder.

#include <string>
#include <string_view>

// The full path of `fileName` in the folder that holds the program; empty
// when the program's path cannot be read whole.
std::string PathBesideProgram(std::string_view fileName);
