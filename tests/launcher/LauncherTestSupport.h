#pragma once
// A headless launcher run in a temporary game folder: the shell's process
// starts are recorded instead of made, a driver function plays the user, and
// the message boxes and web-browser controls are recorded.

#include "platform/win32/Win32Types.h"
#include "tests/support/MessageBoxLog.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WebBrowserLog.h"

#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

struct ProcessStart
{
    std::string program;
    std::vector<std::string> arguments;
};

bool operator==(const ProcessStart& a, const ProcessStart& b);
void PrintTo(const ProcessStart& start, std::ostream* out);

inline const std::string kWebBase = "http://127.0.0.1:9";
inline const std::string kStatisticsPage = kWebBase + "/stats/teskzelkrin.html";
inline const std::string kSplashPage = kWebBase + "/splash/teskzelkrin/pads.php";
inline const ProcessStart kFullScreenGame{"./Tesk_Zelkrin.exe", {}};
inline const ProcessStart kWindowedGame{"./Tesk_ZelkrinW.exe", {}};
inline const ProcessStart kSettingsTool{"./settings.exe", {}};
inline const ProcessStart kReadMe{"xdg-open", {"./READ ME.txt"}};
inline const ProcessStart kStatistics{"xdg-open", {kStatisticsPage}};

class LauncherTestBase : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs WinMain with `user` acting on the open dialog; returns its exit code.
    int RunLauncher(std::function<void(HWND dialog)> user);

    TempFolder folder;
    std::vector<ProcessStart> starts;
    // Called at each process start, before it is recorded.
    std::function<void()> onStart;
    MessageBoxLog messageBoxes;
    WebBrowserLog browsers;
};
