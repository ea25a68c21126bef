#pragma once
// The settings window, frmSettings: loads "setup.ini" when it opens, shows
// the four settings, saves them on Accept, ends on Cancel or close, and
// opens the game's log file on View Log.

#include "platform/ui/Dialogs.h"
#include "settings/SetupFile.h"

#include <string>

// Control identifiers, in tab order.
enum SettingsControl : int
{
    kLightingCheck = 1001,
    kBloomCheck,
    kLowOption,
    kMediumOption,
    kHighOption,
    kLogCheck,
    kAcceptButton,
    kCancelButton,
    kViewLogButton,
    kDescriptionLabel,
    kSettingsFrame,
    kQualityLabel,
};

// What the program returns.
enum SettingsExitCode : int
{
    kSettingsDone = 0,   // saved, cancelled or closed
    kSettingsFailed = 1, // "setup.ini" unusable, saving or the log viewer failed
};

class SettingsDialog
{
public:
    static constexpr int kTemplateId = 101;

    explicit SettingsDialog(SetupFile file = SetupFile(), std::string iconPath = "");

    // Shows the window modally; returns the program's exit code.
    int Run();

    static DialogTemplate Template(const std::string& iconPath);

private:
    static INT_PTR Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    static INT_PTR Dispatch(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR OnInitDialog(HWND dialog);
    INT_PTR OnCommand(HWND dialog, int id);
    void Accept(HWND dialog);
    void ViewLog(HWND dialog);
    static void StartLogViewer(HWND dialog);
    static void Fail(HWND dialog, const std::string& text, const std::string& caption);

    static void ShowSettings(HWND dialog, const GameSettings& settings);
    static GameSettings ReadSettings(HWND dialog);

    SetupFile m_file;
    std::string m_iconPath;
};
