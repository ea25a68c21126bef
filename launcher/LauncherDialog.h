#pragma once
// The start dialog (resource 101): its template, kept as data, and its dialog procedure.

#include "platform/ui/Dialogs.h"

inline constexpr int IDD_START_DIALOG = 101;
inline constexpr int IDC_START_GAME = 1000;
inline constexpr int IDC_GAME_SETTINGS = 1001;
inline constexpr int IDC_EXIT = 1002;
inline constexpr int IDC_START_WINDOWED = 1003;
inline constexpr int IDC_START_FULLSCREEN = 1004;
inline constexpr int IDC_README = 1005;
inline constexpr int IDC_PAGE_AREA = 1026;

// The template; `iconPath` is the program icon shown as the window icon.
DialogTemplate LauncherDialogTemplate(const std::string& iconPath);
// Registers the template under the program's module as resource 101, with
// the icon that lies next to the program.
void RegisterLauncherResources();

INT_PTR LauncherDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
