/*
 * Runs the launcher's WinMain inside a test process with its effects on the outside replaced by
 * hooks. SetUp fills the temporary folder and installs the recorders before RunLauncher starts the
 * program; what the launcher then does ends up in the fixture's members, and TearDown takes the
 * hooks out again.
 */
#include "tests/launcher/LauncherTestSupport.h"

#include "core/ConfigSettings.h"
#include "core/Globals.h"
#include "core/PConfig.h"
#include "launcher/PLauncher.h"
#include "launcher/WinMain.h"
#include "platform/ole/WebBrowserControl.h"
#include "platform/ui/WindowBackend.h"
#include "platform/win32/Shell.h"

#include <filesystem>
#include <stdlib.h>

bool operator==(const ProcessStart& a, const ProcessStart& b)
{
    return a.program == b.program && a.arguments == b.arguments;
}

void PrintTo(const ProcessStart& start, std::ostream* out)
{
    *out << start.program;
    for (const std::string& argument : start.arguments)
        *out << " [" << argument << "]";
}

namespace
{

void WriteProgram(const TempFolder& folder, const std::string& name)
{
    // Adds the owner's rights to the mode the file already has, which makes the stub script
    // executable.
    std::filesystem::permissions(folder.WriteFile(name, "#!/bin/sh\n"),
                                 std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add);
}

} // namespace

void LauncherTestBase::SetUp()
{
    SetWindowBackend(WindowBackendKind::Headless);
    SetHeadlessScreenSize(1024, 768);
    ::setenv("TESK_WEB_BASE", kWebBase.c_str(), 1);
    WriteProgram(folder, "Tesk_Zelkrin.exe");
    WriteProgram(folder, "Tesk_ZelkrinW.exe");
    WriteProgram(folder, "settings.exe");
    folder.WriteFile("READ ME.txt", "Read me.\n");
    SetProcessStarter(
        [this](const std::string& program, const std::vector<std::string>& arguments)
        {
            // Runs before the push, so the callback finds only the earlier starts in `starts`.
            if (onStart)
                onStart();
            starts.push_back({program, arguments});
            return true;
        });
    SetWebBrowserRecorder(&browsers);
    SetMessageBoxRecorder(&messageBoxes);
    g_ShuttingDown = 0;
}

void LauncherTestBase::TearDown()
{
    // The hooks hold `this` or pointers to members, so they must go before the fixture is
    // destroyed.
    SetHeadlessDialogDriver({});
    SetProcessStarter({});
    SetWebBrowserCreation({});
    SetWebBrowserRecorder(nullptr);
    SetMessageBoxRecorder(nullptr);
    delete g_Config;
    ResetConfigSettings();
    ::unsetenv("TESK_WEB_BASE");
}

int LauncherTestBase::RunLauncher(std::function<void(HWND dialog)> user)
{
    SetHeadlessDialogDriver(std::move(user));
    // WinMain takes a writable char*, which a string literal does not convert to.
    char noCommandLine[] = "";
    return WinMain(GetModuleHandleA(nullptr), nullptr, noCommandLine, SW_SHOWNORMAL);
}
