#pragma once
// Resource names: a file name, then options, separated by commas ("sky.fx,
// shared", "water.tga, nomip, cube"). Double quotes group a part that holds a
// comma; each part is trimmed.

#include <string>
#include <vector>

// The parts of a name: the file name first (empty for an empty name), then
// the options in order.
std::vector<std::string> SplitResourceName(const std::string& name);
