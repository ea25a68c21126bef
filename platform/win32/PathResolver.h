#pragma once
// Maps a path written the Windows way ("Data\Meshes\Car.rdf") onto the real
// file system: backslashes become slashes and each component is matched
// without regard to case against the existing folder entries. A component
// that does not exist keeps its spelling, so new files land inside the
// folders that do exist.

#include <string>

std::string ResolvePath(const std::string& path);

// True for '/' and '\\', the separators a path written either way may use.
bool IsPathSeparator(char c);

// Matches a file name against a pattern with "*" and "?", ignoring case.
bool MatchesWildcard(const std::string& pattern, const std::string& name);
