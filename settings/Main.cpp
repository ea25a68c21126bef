#include "platform/ModuleFile.h"
#include "settings/SettingsDialog.h"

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
    return SettingsDialog(SetupFile(), IconBesideProgram()).Run();
}
