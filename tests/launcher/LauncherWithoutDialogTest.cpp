// The launcher when its dialog cannot be created: this program never
// registers the dialog template.

#include "core/Globals.h"
#include "launcher/PBrowserHost.h"
#include "platform/ole/Ole.h"
#include "platform/ole/WebBrowserControl.h"
#include "tests/launcher/LauncherTestSupport.h"

namespace
{

using LauncherWithoutDialogTest = LauncherTestBase;

TEST_F(LauncherWithoutDialogTest, AFailedDialogOpensTheStatisticsPage)
{
    bool driverCalled = false;
    EXPECT_EQ(RunLauncher([&](HWND) { driverCalled = true; }), 0);
    EXPECT_FALSE(driverCalled);
    EXPECT_EQ(starts, std::vector<ProcessStart>{kStatistics});
    EXPECT_TRUE(browsers.Records().empty());
    EXPECT_EQ(g_BrowserHost, nullptr);
    EXPECT_EQ(g_Launcher, nullptr);
    EXPECT_EQ(ComInitializationCount(), 0);
    EXPECT_EQ(OleInitializationCount(), 0);
}

} // namespace
