/*
 * Creates, runs and destroys the launcher through g_Launcher, which the constructor fills in,
 * between COM's start and end.
 */
#include "launcher/WinMain.h"

#include "core/Globals.h"
#include "launcher/PLauncher.h"
#include "platform/ole/Ole.h"

int WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand)
{
    CoInitialize(nullptr);
    new CPLauncher();
    g_Launcher->Run(instance, showCommand);
    g_ShuttingDown = 1;
    delete g_Launcher;
    CoUninitialize();
    return 0;
}
