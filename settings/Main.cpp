#include "platform/ui/WindowBackend.h"
#include "platform/win32/ModuleFile.h"
#include "settings/SettingsDialog.h"

#include <cstdio>
#include <string>

namespace
{

// The icon lies next to the program.
std::string IconBesideProgram()
{
    char program[4096];
    const DWORD length = GetModuleFileNameA(nullptr, program, sizeof program);
    if (length == 0 || length >= sizeof program)
        return {};
    const std::string path(program, length);
    return path.substr(0, path.rfind('/') + 1) + "settings.png";
}

} // namespace

int main()
{
    if (ActiveWindowBackend() != WindowBackendKind::Gtk)
    {
        std::fputs("settings: no display to show the settings window on\n", stderr);
        return kSettingsFailed;
    }
    return SettingsDialog(SetupFile(), IconBesideProgram()).Run();
}
