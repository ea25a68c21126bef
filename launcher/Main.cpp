/*
 * Registers the start dialog's template, then runs WinMain and returns its result.
 */
#include "launcher/LauncherDialog.h"
#include "launcher/WinMain.h"
#include "platform/win32/Shell.h"

int main()
{
    RegisterLauncherResources();
    char noCommandLine[] = "";
    return WinMain(GetModuleHandleA(nullptr), nullptr, noCommandLine, SW_SHOWNORMAL);
}
