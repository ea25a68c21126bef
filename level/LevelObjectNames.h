#pragma once
// How a level reads the names of its file's objects and of its levels: the
// kind of an object (its name without the final run of digits), the parts of
// checkpoint and numbered-object names, source-point keys, the level number
// and the opponents' car names.

#include <string>

// The name with its final run of decimal digits removed.
std::string LevelObjectKind(const std::string& name);

// A checkpoint name "<kind><digits>,<seconds>[,...]": the kind of the first
// ","-separated token and the second token plus 9.0 as the checkpoint time (a
// missing or unreadable second token counts as 0).
struct CPCheckpointName
{
    std::string kind;
    float time = 0.0f;
};
CPCheckpointName ParseCheckpointName(const std::string& name);

// A numbered-object name "chk<number><separator><kind>": the characters
// after "chk" as long as they form a decimal number, one separator, then the
// kind. False when the name has no number or no kind.
struct CPNumberedName
{
    int number = 0;
    std::string numberText;
    std::string kind;
};
bool ParseNumberedName(const std::string& name, CPNumberedName& parsed);

// The key of a source point: the kind without its first four characters
// ("src_garage" gives "garage"); empty when the kind is not longer than that.
std::string SourcePointKey(const std::string& kind);

// 1 to 10 for "level1" to "level10", else 0.
int LevelNumberOf(const std::string& levelName);

// The car of the opponents of a level: the player's car in a single race,
// else the car of the level ("level3" and "level5" "subaru", "level4" and
// "level6" "celica", "level7" and "level8" "lister", "level2" and "level9"
// "viper", "level1" and "level10" "tvr"), else an empty name.
std::string OpponentCarName(int levelNumber, bool singleRace, const std::string& playerCar);
