#pragma once
// Reads the game's "setup.ini" into GameSettings and writes settings back.
// A line belongs to a key when, after its leading blanks, it starts with the
// key (case-sensitive); the value is the line's last character. Lines end
// with CR LF, LF or CR when read and with CR LF when written; every line that
// belongs to no key is copied unchanged and in order. Both files are found
// in any letter case ("Setup.ini"), and each is rewritten under the name
// found; a file that does not exist is created under the name given.

#include "settings/GameSettings.h"

#include <optional>
#include <string>

class SetupFile
{
public:
    explicit SetupFile(std::string iniPath = "setup.ini", std::string tmpPath = "setup.tmp");

    // Nothing when the file cannot be read or holds a value that is not
    // allowed: a check box value other than 0, 1 or 2, a texture value that
    // is not a digit.
    std::optional<GameSettings> Load() const;

    // Writes every line with its key's new value to the temporary file, then
    // copies the temporary file back over "setup.ini" the same way; the
    // temporary file stays. Returns an empty string on success, else what
    // failed. Should the second copy fail, the temporary file holds the
    // complete new settings.
    std::string Save(const GameSettings& settings) const;

    // The line as it is saved with `settings`.
    static std::string SavedLine(const std::string& line, const GameSettings& settings);

private:
    std::string m_iniPath;
    std::string m_tmpPath;
};
