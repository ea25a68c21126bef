#pragma once
// Field and number readers of scene descriptions and object sections. Numbers
// are read in the "C" locale from the text's leading numeric part; a missing,
// malformed, out-of-range or non-finite number reads as 0.

#include <string>
#include <vector>

// Splits at `separator` (quotes group text that holds it); an empty text
// gives no fields.
std::vector<std::string> SplitSceneFields(const std::string& text, const std::string& separator);

// The field at `index`, or an empty string past the end.
const std::string& SceneField(const std::vector<std::string>& fields, std::size_t index);

float SceneFloat(const std::string& text);
// A place, size, direction or range of a scene entry: as SceneFloat, and 0
// beyond kMaxSceneMagnitude either way. No scene comes near it, and larger
// ones draw infinite vertices.
inline constexpr float kMaxSceneMagnitude = 1.0e6f;
float SceneMagnitude(const std::string& text);
int SceneInt(const std::string& text);
// A hexadecimal number as "%x" reads it (an optional "0x"); 0 when none.
unsigned int SceneHex(const std::string& text);
