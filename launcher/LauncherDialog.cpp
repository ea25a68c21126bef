/*
 * Describes the start dialog as data and handles its messages. RegisterLauncherResources puts the
 * template under the program's module; LauncherDialogProc then passes messages to HandleMessage,
 * which sets up the window with its embedded web page or hands button ids to OnCommand. Buttons
 * that close the dialog give their own id as its result, which is how the choice gets back to
 * whoever opened it. The settings and readme buttons open a file and leave the dialog up.
 */
#include "launcher/LauncherDialog.h"

#include "core/PLog.h"
#include "launcher/PBrowserHost.h"
#include "platform/ole/Ole.h"
#include "platform/ui/WindowPlacement.h"
#include "platform/win32/ProgramFolder.h"
#include "platform/win32/Shell.h"

#include <exception>

namespace
{

constexpr DWORD kButtonStyle = WS_VISIBLE | WS_TABSTOP | BS_FLAT;
constexpr const char* kIconFile = "launcher.png";

DialogControl Button(int id, const char* text, int x, int y, int width, DWORD style)
{
    return {id, ControlKind::PushButton, text, x, y, width, 14, style, "", 0, false};
}

std::vector<DialogControl> Controls()
{
    // The Start Game style leaves out WS_VISIBLE and sets WS_DISABLED, unlike the other buttons.
    // Its place, y 285 to 299, lies within the page area, which reaches down to 305.
    return {
        Button(IDC_START_GAME, "Start Game", 7, 285, 90, WS_DISABLED | WS_TABSTOP | BS_FLAT),
        Button(IDC_GAME_SETTINGS, "Game Settings", 209, 310, 68, kButtonStyle),
        Button(IDC_EXIT, "Exit", 373, 310, 63, kButtonStyle),
        {IDC_PAGE_AREA, ControlKind::Static, "", 7, 7, 429, 298, WS_VISIBLE | SS_BLACKRECT, "", 0,
         false},
        Button(IDC_START_WINDOWED, "Start in windowed mode", 103, 310, 85, kButtonStyle),
        Button(IDC_START_FULLSCREEN, "Start in fullscreen mode", 7, 310, 90, kButtonStyle),
        Button(IDC_README, "Readme.txt", 285, 310, 68, kButtonStyle),
    };
}

void OpenWithShell(const char* file)
{
    ShellExecuteA(nullptr, "open", file, "", "", SW_SHOWNORMAL);
}

void InitDialog(HWND dialog)
{
    SetWindowTextA(dialog, "Tesk Zelkrin");
    CentreOnScreen(dialog);
    // OLE has to be initialised on this thread before Embed creates the browser object.
    OleInitialize(nullptr);
    // The host starts with a count of 1, and that reference belongs to g_BrowserHost.
    g_BrowserHost = new CPBrowserHost();
    g_BrowserHost->Embed(GetDlgItem(dialog, IDC_PAGE_AREA));
}

INT_PTR OnCommand(HWND dialog, int id)
{
    switch (id)
    {
    case IDC_START_GAME:
    case IDC_EXIT:
    case IDC_START_WINDOWED:
    case IDC_START_FULLSCREEN:
        // EndDialog only marks the dialog for closing; the window goes away after this procedure
        // has returned.
        EndDialog(dialog, id);
        return TRUE;
    case IDC_GAME_SETTINGS:
        OpenWithShell("settings.exe");
        return TRUE;
    case IDC_README:
        OpenWithShell("READ ME.txt");
        return TRUE;
    default:
        return FALSE;
    }
}

INT_PTR HandleMessage(HWND dialog, UINT message, WPARAM wParam)
{
    switch (message)
    {
    case WM_INITDIALOG:
        InitDialog(dialog);
        // FALSE tells the system not to set the default keyboard focus itself.
        return FALSE;
    case WM_COMMAND:
        // The low word is the control's id; the notification code in the high word is not looked
        // at.
        return OnCommand(dialog, LOWORD(wParam));
    case WM_CLOSE:
        // Closing the window gives the same result as the Exit button.
        EndDialog(dialog, IDC_EXIT);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

DialogTemplate LauncherDialogTemplate(const std::string& iconPath)
{
    DialogTemplate dialog;
    dialog.style = WS_POPUP | WS_BORDER | DS_SETFONT;
    dialog.width = 443;
    dialog.height = 331;
    dialog.fontName = "MS Sans Serif";
    dialog.fontPointSize = 8;
    // Positions and sizes, here and in Controls, are therefore measured by the dialog font and not
    // in pixels.
    dialog.units = TemplateUnits::DialogUnits;
    dialog.iconPath = iconPath;
    dialog.controls = Controls();
    return dialog;
}

void RegisterLauncherResources()
{
    RegisterDialogTemplate(GetModuleHandleA(nullptr), IDD_START_DIALOG,
                           LauncherDialogTemplate(PathBesideProgram(kIconFile)));
}

// Called from the window system's callbacks, which no exception may leave: a
// failure goes to the engine's log and the message counts as not handled.
INT_PTR LauncherDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    try
    {
        return HandleMessage(dialog, message, wParam);
    }
    catch (const std::exception& error)
    {
        GetLog().Print(0, "Start dialog: message %u failed: %s\n", message, error.what());
    }
    catch (...)
    {
        GetLog().Print(0, "Start dialog: message %u failed\n", message);
    }
    return FALSE;
}
