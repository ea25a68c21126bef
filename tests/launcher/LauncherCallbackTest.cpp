/*
 * Checks that an exception thrown while a launcher button is being handled is written to the log
 * and does not close the dialog. The onStart hook throws for two clicks and is then removed, and
 * the last click starts the game as usual.
 */
#include "core/PLog.h"
#include "launcher/LauncherDialog.h"
#include "platform/ui/WindowBackend.h"
#include "tests/launcher/LauncherTestSupport.h"

#include <algorithm>
#include <stdexcept>

namespace
{

class LauncherCallbackTest : public LauncherTestBase
{
protected:
    void SetUp() override
    {
        LauncherTestBase::SetUp();
        RegisterLauncherResources();
        GetLog().ClearReports();
    }

    // Looks for the text anywhere inside a report, so the log may add words around it. SetUp
    // clears earlier reports, which could otherwise match.
    bool Logged(const std::string& text) const
    {
        const auto& reports = GetLog().Reports();
        return std::any_of(reports.begin(), reports.end(),
                           [&text](const CPLogReport& report)
                           { return report.text.find(text) != std::string::npos; });
    }
};

TEST_F(LauncherCallbackTest, AFailureInsideTheDialogIsLoggedAndTheDialogStaysOpen)
{
    onStart = [] { throw std::runtime_error("no process can start"); };
    bool openAfterFailures = false;
    EXPECT_EQ(RunLauncher(
                  [&](HWND dialog)
                  {
                      ClickDialogButton(dialog, IDC_GAME_SETTINGS);
                      ClickDialogButton(dialog, IDC_README);
                      openAfterFailures = IsWindowVisible(dialog) != FALSE;
                      // With the hook still set, the last start would throw as well.
                      onStart = nullptr;
                      ClickDialogButton(dialog, IDC_START_FULLSCREEN);
                  }),
              0);
    EXPECT_TRUE(openAfterFailures);
    EXPECT_EQ(starts, std::vector<ProcessStart>{kFullScreenGame});
    EXPECT_TRUE(Logged("no process can start"));
}

} // namespace
