/*
 * Runs the whole launcher against headless windows, with a lambda in the place of the user, and
 * checks which processes it starts, what it shows and how it cleans up. RunLauncher calls the
 * lambda while the dialog is open and returns the exit code; `starts`, `browsers` and
 * `messageBoxes` collect the effects. Handles and rectangles are read inside the lambda because
 * the dialog is gone afterwards. The configuration object outlives a run, so tests that run the
 * launcher in a loop delete it each time.
 */
#include "core/ConfigSettings.h"
#include "core/Globals.h"
#include "core/PConfig.h"
#include "launcher/LauncherDialog.h"
#include "launcher/PBrowserHost.h"
#include "launcher/PLauncher.h"
#include "platform/ole/Ole.h"
#include "platform/ole/WebBrowserControl.h"
#include "platform/ui/WindowBackend.h"
#include "tests/launcher/LauncherTestSupport.h"

#include <cmath>
#include <filesystem>

namespace
{

class LauncherTest : public LauncherTestBase
{
protected:
    void SetUp() override
    {
        LauncherTestBase::SetUp();
        RegisterLauncherResources();
    }
};

// Goes through the button itself, so a hidden or disabled one does not react.
void Click(HWND dialog, int id)
{
    ClickDialogButton(dialog, id);
}

// Sends the command straight to the dialog, past the button. It therefore reaches the handler even
// for a disabled button or an id that has no control, and the return value tells whether the
// dialog handled it.
LRESULT Command(HWND dialog, int id)
{
    return SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), 0);
}

// One way to leave the dialog and the single process that must be started after it.
struct Ending
{
    const char* name;
    std::function<void(HWND)> user;
    ProcessStart started;
};

// The two visible start buttons lead to the game. The other endings lead to kStatistics, even when
// the user does nothing or the hidden button's command arrives.
TEST_F(LauncherTest, EachEndingStartsItsTargetAndExitsWithZero)
{
    const Ending endings[] = {
        {"fullscreen", [](HWND d) { Click(d, IDC_START_FULLSCREEN); }, kFullScreenGame},
        {"windowed", [](HWND d) { Click(d, IDC_START_WINDOWED); }, kWindowedGame},
        {"exit", [](HWND d) { Click(d, IDC_EXIT); }, kStatistics},
        {"close request", [](HWND d) { SendMessageA(d, WM_CLOSE, 0, 0); }, kStatistics},
        {"hidden start button's command", [](HWND d) { Command(d, IDC_START_GAME); }, kStatistics},
        {"dialog never ended", [](HWND) {}, kStatistics},
    };
    for (const Ending& ending : endings)
    {
        // The list grows from run to run, so it is emptied to see this ending alone.
        starts.clear();
        EXPECT_EQ(RunLauncher(ending.user), 0) << ending.name;
        EXPECT_EQ(starts, std::vector<ProcessStart>{ending.started}) << ending.name;
        delete g_Config;
    }
}

// If the first click were accepted, the dialog would end there and kStatistics would be started,
// as the raw command does in the test above.
TEST_F(LauncherTest, TheHiddenDisabledStartButtonCannotBeClicked)
{
    RunLauncher(
        [](HWND dialog)
        {
            Click(dialog, IDC_START_GAME);
            Click(dialog, IDC_START_WINDOWED);
        });
    EXPECT_EQ(starts, std::vector<ProcessStart>{kWindowedGame});
}

TEST_F(LauncherTest, SettingsAndReadMeStartEachTimeWhileTheDialogStaysOpen)
{
    std::vector<ProcessStart> startedWhileOpen;
    RunLauncher(
        [&](HWND dialog)
        {
            for (int i = 0; i < 3; ++i)
                Click(dialog, IDC_GAME_SETTINGS);
            Click(dialog, IDC_README);
            Click(dialog, IDC_README);
            Click(dialog, IDC_GAME_SETTINGS);
            // Copied before the closing click, which proves that the six starts happened at once
            // and were not saved up until the dialog ended.
            startedWhileOpen = starts;
            Click(dialog, IDC_START_FULLSCREEN);
        });
    const std::vector<ProcessStart> expected = {kSettingsTool, kSettingsTool, kSettingsTool,
                                                kReadMe,       kReadMe,       kSettingsTool};
    EXPECT_EQ(startedWhileOpen, expected);
    std::vector<ProcessStart> all = expected;
    all.push_back(kFullScreenGame);
    EXPECT_EQ(starts, all);
}

// A nonzero result means handled. IDCANCEL, IDOK and an unknown id give 0, and the windowed start
// comes last because it ends the dialog.
TEST_F(LauncherTest, CommandsAreHandledAsTheDialogExpects)
{
    RunLauncher(
        [](HWND dialog)
        {
            EXPECT_NE(Command(dialog, IDC_GAME_SETTINGS), 0);
            EXPECT_NE(Command(dialog, IDC_README), 0);
            EXPECT_EQ(Command(dialog, IDCANCEL), 0);
            EXPECT_EQ(Command(dialog, IDOK), 0);
            EXPECT_EQ(Command(dialog, 4242), 0);
            EXPECT_NE(Command(dialog, IDC_START_WINDOWED), 0);
        });
    EXPECT_EQ(starts, (std::vector<ProcessStart>{kSettingsTool, kReadMe, kWindowedGame}));
}

// Windows sends IDCANCEL when Escape is pressed in a dialog. It must neither close the browser nor
// start anything, and the buttons must work afterwards.
TEST_F(LauncherTest, TheCancelCommandDoesNothing)
{
    // Starts as true, so the test fails if the lambda never runs.
    bool closedByCancel = true;
    RunLauncher(
        [&](HWND dialog)
        {
            Command(dialog, IDCANCEL);
            closedByCancel = browsers.Records().front().closed || !starts.empty();
            Click(dialog, IDC_GAME_SETTINGS);
            Click(dialog, IDC_START_FULLSCREEN);
        });
    EXPECT_FALSE(closedByCancel);
    EXPECT_EQ(starts, (std::vector<ProcessStart>{kSettingsTool, kFullScreenGame}));
}

// With both programs removed, the clicks start nothing, no message box appears and the exit code
// is still 0.
TEST_F(LauncherTest, AMissingProgramIsNotReported)
{
    std::filesystem::remove(folder.Path() / "Tesk_Zelkrin.exe");
    std::filesystem::remove(folder.Path() / "settings.exe");
    EXPECT_EQ(RunLauncher(
                  [](HWND dialog)
                  {
                      Click(dialog, IDC_GAME_SETTINGS);
                      Click(dialog, IDC_START_FULLSCREEN);
                  }),
              0);
    EXPECT_TRUE(starts.empty());
    EXPECT_TRUE(messageBoxes.Shown().empty());
}

TEST_F(LauncherTest, TheDialogIsTitledAndShowsThePageInItsPageArea)
{
    char title[64] = {};
    HWND page = nullptr;
    RECT pageArea;
    RunLauncher(
        [&](HWND dialog)
        {
            GetWindowTextA(dialog, title, sizeof title);
            page = GetDlgItem(dialog, IDC_PAGE_AREA);
            GetClientRect(page, &pageArea);
            Click(dialog, IDC_EXIT);
        });
    EXPECT_STREQ(title, "Tesk Zelkrin");
    const std::vector<WebBrowserRecord> records = browsers.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].verbParent, page);
    EXPECT_EQ(records[0].siteWindow, page);
    // Keeps the size checks below from passing on an empty page area.
    EXPECT_GT(pageArea.right, 0);
    EXPECT_EQ(records[0].width, pageArea.right);
    EXPECT_EQ(records[0].height, pageArea.bottom);
    EXPECT_EQ(records[0].loadedAddress, kSplashPage);
}

struct Screen
{
    int width;
    int height;
};

TEST_F(LauncherTest, TheDialogIsCentredOnScreensOfAnySize)
{
    // Sizes one pixel apart give both an even and an odd remainder, whatever the size of the
    // dialog.
    const Screen screens[] = {{1024, 768}, {1920, 1080}, {1025, 769},
                              {1026, 770}, {320, 240},   {321, 241}};
    for (const Screen& screen : screens)
    {
        SetHeadlessScreenSize(screen.width, screen.height);
        RECT rect;
        RunLauncher(
            [&](HWND dialog)
            {
                GetWindowRect(dialog, &rect);
                Click(dialog, IDC_EXIT);
            });
        const int width = rect.right - rect.left;
        const int height = rect.bottom - rect.top;
        const std::string name = std::to_string(screen.width) + "x" + std::to_string(screen.height);
        // Half the free space, cut toward zero: 5 spare pixels give 2, and a lack of 5 gives -2,
        // where rounding down would give -3.
        EXPECT_EQ(rect.left, static_cast<int>(std::trunc((screen.width - width) / 2.0))) << name;
        EXPECT_EQ(rect.top, static_cast<int>(std::trunc((screen.height - height) / 2.0))) << name;
        delete g_Config;
    }
}

// A dialog larger than the screen stays centred and is not moved to 0. One 300 wide on this screen
// would run from -100 to 200.
TEST_F(LauncherTest, OnASmallScreenTheOffsetsAreNegative)
{
    SetHeadlessScreenSize(100, 80);
    RECT rect;
    RunLauncher(
        [&](HWND dialog)
        {
            GetWindowRect(dialog, &rect);
            Click(dialog, IDC_EXIT);
        });
    EXPECT_LT(rect.left, 0);
    EXPECT_LT(rect.top, 0);
    EXPECT_GT(rect.right, 100);
    EXPECT_GT(rect.bottom, 80);
}

// The host object exists without a browser, and the launcher goes on: the page area stays visible
// and the buttons work. The global host pointer is still cleared at the end.
TEST_F(LauncherTest, ABrowserThatCannotBeCreatedLeavesThePageBlackAndTheButtonsWorking)
{
    SetWebBrowserCreation({REGDB_E_CLASSNOTREG, true});
    bool hostWithoutBrowser = false;
    bool pageAreaShown = false;
    EXPECT_EQ(RunLauncher(
                  [&](HWND dialog)
                  {
                      hostWithoutBrowser =
                          g_BrowserHost != nullptr && g_BrowserHost->Browser() == nullptr;
                      pageAreaShown = IsWindowVisible(GetDlgItem(dialog, IDC_PAGE_AREA)) != 0;
                      Click(dialog, IDC_README);
                      Click(dialog, IDC_START_WINDOWED);
                  }),
              0);
    EXPECT_TRUE(hostWithoutBrowser);
    EXPECT_TRUE(pageAreaShown);
    EXPECT_TRUE(browsers.Records().empty());
    EXPECT_EQ(starts, (std::vector<ProcessStart>{kReadMe, kWindowedGame}));
    EXPECT_EQ(g_BrowserHost, nullptr);
}

// The width is read from inside the dialog, since a value checked only after the run could have
// been loaded later.
TEST_F(LauncherTest, TheConfigurationIsLoadedBeforeTheDialogOpens)
{
    folder.WriteFile("config.cfg", "screenWidth=1234\ndistance=350\n");
    std::int32_t widthSeenByDialog = 0;
    RunLauncher(
        [&](HWND dialog)
        {
            widthSeenByDialog = g_ScreenWidth;
            Click(dialog, IDC_EXIT);
        });
    EXPECT_EQ(widthSeenByDialog, 1234);
    EXPECT_EQ(g_Distance, 350);
    EXPECT_NE(g_Config, nullptr);
}

// Without a file the width is 640. Nothing is printed or shown, and the equal number of folder
// entries shows that no file was written in its place.
TEST_F(LauncherTest, AMissingConfigurationIsSilent)
{
    const auto entriesBefore = std::distance(std::filesystem::directory_iterator(folder.Path()),
                                             std::filesystem::directory_iterator());
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunLauncher([](HWND dialog) { Click(dialog, IDC_START_FULLSCREEN); }), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_NE(g_Config, nullptr);
    EXPECT_EQ(g_ScreenWidth, 640);
    EXPECT_TRUE(messageBoxes.Shown().empty());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                            std::filesystem::directory_iterator()),
              entriesBefore);
    EXPECT_EQ(starts, std::vector<ProcessStart>{kFullScreenGame});
}

// A snapshot of the launcher's global state. The counts start at -1, so a snapshot that was never
// taken matches none of the expected values.
struct Moment
{
    bool launcherExists = false;
    BYTE shuttingDown = 0;
    int comCount = -1;
    int oleCount = -1;
    bool hostExists = false;
    bool browserExists = false;
    bool browserDestroyed = false;
};

// The host pointer is tested before the browser is asked for, because the host is already gone
// when the game starts. Only the first browser is looked at.
Moment Now(const WebBrowserLog& browsers)
{
    Moment moment;
    moment.launcherExists = g_Launcher != nullptr;
    moment.shuttingDown = g_ShuttingDown;
    moment.comCount = ComInitializationCount();
    moment.oleCount = OleInitializationCount();
    moment.hostExists = g_BrowserHost != nullptr;
    moment.browserExists = g_BrowserHost != nullptr && g_BrowserHost->Browser() != nullptr;
    const std::vector<WebBrowserRecord> records = browsers.Records();
    moment.browserDestroyed = !records.empty() && records.front().destroyed;
    return moment;
}

// Takes three snapshots: in the open dialog, at the start of the game and after the exit. The COM
// count goes 2, 1, 0 and the OLE count 1, 0, 0, since OleInitialize also initializes COM and adds
// one to that count.
TEST_F(LauncherTest, WinMainRunsItsStepsInOrder)
{
    Moment inDialog;
    Moment atStart;
    onStart = [&] { atStart = Now(browsers); };
    EXPECT_EQ(RunLauncher(
                  [&](HWND dialog)
                  {
                      inDialog = Now(browsers);
                      Click(dialog, IDC_START_FULLSCREEN);
                  }),
              0);
    const Moment after = Now(browsers);

    EXPECT_TRUE(inDialog.launcherExists);
    EXPECT_EQ(inDialog.shuttingDown, 0);
    EXPECT_EQ(inDialog.comCount, 2);
    EXPECT_EQ(inDialog.oleCount, 1);
    EXPECT_TRUE(inDialog.browserExists);

    // The browser, its host and OLE must be gone before the game starts, while the launcher object
    // and its own COM initialization last until after it.
    EXPECT_TRUE(atStart.launcherExists);
    EXPECT_EQ(atStart.shuttingDown, 0);
    EXPECT_EQ(atStart.comCount, 1);
    EXPECT_EQ(atStart.oleCount, 0);
    EXPECT_FALSE(atStart.hostExists);
    EXPECT_TRUE(atStart.browserDestroyed);

    EXPECT_FALSE(after.launcherExists);
    EXPECT_EQ(after.shuttingDown, 1);
    EXPECT_EQ(after.comCount, 0);
    EXPECT_EQ(after.oleCount, 0);
    const WebBrowserRecord record = browsers.Records().front();
    EXPECT_TRUE(record.closed);
    EXPECT_EQ(record.closeOption, OLECLOSE_NOSAVE);
    EXPECT_EQ(starts, std::vector<ProcessStart>{kFullScreenGame});
}

// The constructor registers the object in g_Launcher and the destructor resets it to null, with no
// dialog or WinMain involved.
TEST_F(LauncherTest, TheLauncherObjectSetsAndClearsItsGlobal)
{
    CPLauncher* launcher = new CPLauncher();
    EXPECT_EQ(g_Launcher, launcher);
    delete launcher;
    EXPECT_EQ(g_Launcher, nullptr);
}

} // namespace
