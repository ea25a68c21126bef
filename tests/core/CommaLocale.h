#pragma once
// Puts the process into a locale whose decimal separator is a comma, for tests
// that numbers are still read and written with a point. It takes an installed
// German locale, or builds one with localedef into a temporary folder.

#include <string>

class CommaLocale
{
public:
    CommaLocale();
    ~CommaLocale();
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    // False when no such locale could be found or built; nothing changed then.
    bool Active() const { return !m_name.empty(); }

private:
    std::string m_name;
    std::string m_savedLocale;
    std::string m_folder;
};
