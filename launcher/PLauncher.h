#pragma once
// The launcher: loads the configuration, shows the start dialog and hands
// over to the game, the statistics page, or nothing else, through the shell.

#include "platform/win32/Win32Types.h"

class CPLauncher
{
public:
    // Sets g_Launcher.
    CPLauncher();
    // Sets g_Launcher back to null.
    virtual ~CPLauncher();
    CPLauncher(const CPLauncher&) = delete;
    CPLauncher& operator=(const CPLauncher&) = delete;

    // Runs the start dialog modally, then starts what its ending asks for.
    void Run(HINSTANCE instance, int showCommand);
};
