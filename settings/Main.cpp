/*
 * Runs the settings window and returns its exit code; without an active Gtk backend it prints the
 * reason to stderr and returns the failure code instead.
 */
#include "platform/ui/WindowBackend.h"
#include "platform/win32/ProgramFolder.h"
#include "settings/SettingsDialog.h"

#include <cstdio>

namespace
{

// The icon lies next to the program.
constexpr const char* kIconFile = "settings.png";

} // namespace

int main()
{
    if (ActiveWindowBackend() != WindowBackendKind::Gtk)
    {
        std::fputs("settings: no display to show the settings window on\n", stderr);
        return kSettingsFailed;
    }
    return SettingsDialog(SetupFile(), PathBesideProgram(kIconFile)).Run();
}
