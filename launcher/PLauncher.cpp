/*
 * Runs the launcher as one straight sequence: configuration, modal dialog, teardown of the browser
 * host and OLE, then a shell call. The dialog's result is kept across the teardown and alone
 * decides what the shell opens.
 */
#include "launcher/PLauncher.h"

#include "core/Globals.h"
#include "core/PConfig.h"
#include "launcher/LauncherDialog.h"
#include "launcher/PBrowserHost.h"
#include "launcher/WebPages.h"
#include "platform/ui/Dialogs.h"
#include "platform/win32/Shell.h"

#include <string>

namespace
{

// The configuration object lives until the process ends, reached through g_Config.
void LoadConfiguration()
{
    (new CPConfig())->Load("config.cfg");
}

void ReleaseBrowserHost()
{
    if (g_BrowserHost == nullptr)
        return;
    g_BrowserHost->CloseBrowser();
    g_BrowserHost->Release();
    g_BrowserHost = nullptr;
}

std::string TargetFor(INT_PTR ending)
{
    if (ending == IDC_START_FULLSCREEN)
        return "Tesk_Zelkrin.exe";
    if (ending == IDC_START_WINDOWED)
        return "Tesk_ZelkrinW.exe";
    return StatisticsPageAddress();
}

} // namespace

CPLauncher::CPLauncher()
{
    g_Launcher = this;
}

CPLauncher::~CPLauncher()
{
    g_Launcher = nullptr;
}

void CPLauncher::Run(HINSTANCE, int)
{
    LoadConfiguration();
    const INT_PTR ending =
        DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_START_DIALOG), nullptr,
                        LauncherDialogProc, 0);
    // The host goes before OleUninitialize, since COM objects must be released while OLE is still
    // up on this thread.
    ReleaseBrowserHost();
    OleUninitialize();
    // The temporary string from TargetFor lives until the call returns, so its c_str() pointer
    // stays valid throughout.
    ShellExecuteA(nullptr, "open", TargetFor(ending).c_str(), "", "", SW_SHOWNORMAL);
}
