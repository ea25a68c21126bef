/*
 * Switches the whole process to a German locale with a decimal comma and puts the earlier C locale
 * back on destruction. The constructor tries an installed locale first, then builds one in a
 * temporary folder and points LOCPATH at it. Only full success sets m_name, which is what Active()
 * reports. The locale is shared by all threads, so nothing else should be formatting or parsing
 * numbers during the switch.
 */
#include "tests/core/CommaLocale.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <stdlib.h>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define ENGINE_HAS_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define ENGINE_HAS_LSAN 1
#endif
#endif

namespace
{

// glibc keeps a few bytes for good when a locale is loaded through LOCPATH;
// the leak checker is told to ignore what is allocated while switching.
class IgnoreLeaks
{
public:
    IgnoreLeaks()
    {
#ifdef ENGINE_HAS_LSAN
        __lsan_disable();
#endif
    }
    ~IgnoreLeaks()
    {
#ifdef ENGINE_HAS_LSAN
        __lsan_enable();
#endif
    }
};

constexpr const char* kName = "de_DE.UTF-8";

// Formats a number to see the separator really in use, since setlocale accepting a name does not
// prove that a comma is printed.
bool HasComma()
{
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    return std::string(text) == "1,5";
}

bool TrySwitch()
{
    if (std::setlocale(LC_ALL, kName) == nullptr)
        return false;
    if (HasComma())
        return true;
    std::setlocale(LC_ALL, "C");
    return false;
}

} // namespace

// A null argument only asks for the current locale. The answer is copied into a string because
// later setlocale calls may overwrite it.
CommaLocale::CommaLocale() : m_savedLocale(std::setlocale(LC_ALL, nullptr))
{
    const IgnoreLeaks ignoreLeaks;
    if (!TrySwitch())
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "engine-locale-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so pattern then holds the real folder name.
        if (::mkdtemp(pattern.data()) == nullptr)
            return;
        // Set before the build, so the destructor removes the folder even when a later step fails.
        m_folder = pattern;
        const std::string command =
            "localedef -i de_DE -f UTF-8 '" + m_folder + "/" + kName + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            return;
        ::setenv("LOCPATH", m_folder.c_str(), 1);
        // LOCPATH names the parent folder; the locale sits inside it under kName.
        if (!TrySwitch())
        {
            ::unsetenv("LOCPATH");
            return;
        }
    }
    m_name = kName;
    // std::locale throws for an unknown name, so this comes after a switch that worked.
    std::locale::global(std::locale(kName));
}

CommaLocale::~CommaLocale()
{
    const IgnoreLeaks ignoreLeaks;
    if (Active())
        std::locale::global(std::locale::classic());
    // Must follow the call above, which also sets the C locale.
    std::setlocale(LC_ALL, m_savedLocale.c_str());
    if (!m_folder.empty())
    {
        ::unsetenv("LOCPATH");
        // With an error code, a failed removal is ignored instead of throwing from the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
}
