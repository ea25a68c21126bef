/*
 * Drives the game's settings window from start to exit code without a real screen. Each test
 * writes a setup.ini into a temporary game folder, runs the dialog with a function that clicks its
 * controls, and then compares the files, message boxes and started programs. The fixture replaces
 * the window system, the message boxes and the process starter with recording ones, which are
 * global and have to be removed after each test. Loops over cases create a folder of their own for
 * each case and reset the recorded state they check. The tests also fix the window's layout, texts
 * and tab order.
 */
#include "settings/SettingsDialog.h"

#include "platform/ui/WindowBackend.h"
#include "platform/win32/Shell.h"

#include "tests/support/MessageBoxLog.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace
{

// The expected text is the same whether the file is missing or holds a value the window cannot
// use.
const std::string kMissingFileText = "setup.ini file was not found. Make sure setup.exe and "
                                     "setup.ini are present in the game directory.";
// Lighting and post processing are on, texture quality is medium and logging is off. The comment
// and the width belong to no control and have to survive a save unchanged.
const std::string kStandardIni =
    "; game settings\r\nwidth=800\r\ndynamiclighting=1\r\ndividetexturesize=2\r\n"
    "producelogfiles=0\r\npostprocessing=1\r\n";

// One call to the process starter, recorded instead of run.
struct StartedProcess
{
    std::string program;
    std::vector<std::string> arguments;
};

// Runs the settings window headless in a fresh game folder; `user` plays
// the user once the window is open.
class SettingsWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetWindowBackend(WindowBackendKind::Headless);
        // The layout test relies on this size when it checks that the window is centred.
        SetHeadlessScreenSize(1024, 768);
        SetMessageBoxRecorder(&messageBoxes);
        SetProcessStarter(
            [this](const std::string& program, const std::vector<std::string>& arguments)
            {
                // Throws before recording, so a broken starter leaves the list empty. One that
                // merely returns false is still recorded.
                if (starterThrows)
                    throw std::runtime_error("the starter broke");
                started.push_back({program, arguments});
                return starterWorks;
            });
    }

    void TearDown() override
    {
        // The hooks are global and point into this fixture, so they have to be cleared before it
        // is destroyed, or a later test would call into a dead object.
        SetHeadlessDialogDriver(nullptr);
        SetProcessStarter(nullptr);
        SetMessageBoxRecorder(nullptr);
    }

    // Installs the driver, runs the dialog to its end and returns the exit code. The driver is
    // called only once a window is open, so shown stays false if the dialog gives up earlier. The
    // user function has to close the window, unless the test expects a failure to do so.
    int Run(std::function<void(HWND)> user)
    {
        SetHeadlessDialogDriver(
            [this, user](HWND dialog)
            {
                shown = true;
                user(dialog);
            });
        return SettingsDialog().Run();
    }

    // Returns the button states in the order the case tables list them: 0 is clear, 1 is checked
    // and 2 is the grey third state.
    std::vector<UINT> States(HWND dialog)
    {
        std::vector<UINT> states;
        for (int id :
             {kLightingCheck, kBloomCheck, kLowOption, kMediumOption, kHighOption, kLogCheck})
            states.push_back(IsDlgButtonChecked(dialog, id));
        return states;
    }

    // The dialog looks for its files here until a test creates another TempFolder, which then
    // takes its place.
    TempFolder folder;
    // Not reset by Run, so a test that runs the dialog several times has to clear it itself.
    bool shown = false;
    // What the fake starter returns; false stands for a viewer that could not be started.
    bool starterWorks = true;
    bool starterThrows = false;
    std::vector<StartedProcess> started;
    // Collects boxes over the whole test, so loops clear it before each case that counts them.
    MessageBoxLog messageBoxes;
};

std::string TextOf(HWND window)
{
    // GetWindowTextA cuts longer texts to fit. The longest label checked here is well below this
    // size.
    char text[512];
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::vector<std::string> NamesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const std::filesystem::directory_entry& entry :
         std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory iterator has no defined order. The sort goes by byte value, so capitals come
    // before small letters: "TLRQ-Game.log" precedes "setup.ini".
    std::sort(names.begin(), names.end());
    return names;
}

void ExpectOneMessageBox(const MessageBoxLog& log, const std::string& text,
                         const std::string& caption, UINT type)
{
    const std::vector<RecordedMessageBox> boxes = log.Shown();
    // The count is asserted first, so that the lines below do not index an empty list. A failure
    // here leaves only this helper, and the calling test goes on.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, text);
    EXPECT_EQ(boxes[0].caption, caption);
    EXPECT_EQ(boxes[0].type, type);
}

} // namespace

TEST_F(SettingsWindow, ShowsTheFileValuesAndCancelWritesNothing)
{
    struct Case
    {
        const char* name;
        std::string ini;
        std::vector<UINT> states; // lighting, bloom, low, medium, high, log
    };
    // Texture values map to the options as 0 high, 2 medium and 4 low, and 3 selects none without
    // being an error. A value of 2 turns a check box grey, and a missing key leaves it clear. A
    // key also counts when more letters follow it, as in dynamiclightingOn.
    const Case cases[] = {
        {"values 1, 2, 0, 1", kStandardIni, {1, 1, 0, 1, 0, 0}},
        {"texture 3 selects no option",
         "dividetexturesize=3\r\nproducelogfiles=1\r\n",
         {0, 0, 0, 0, 0, 1}},
        {"high, low and grey", "dividetexturesize=0\r\npostprocessing=2\r\n", {0, 2, 0, 0, 1, 0}},
        {"low", "dividetexturesize=4", {0, 0, 1, 0, 0, 0}},
        {"key followed by letters", "dynamiclightingOn=1\r\n", {1, 0, 0, 0, 0, 0}},
        {"no keys at all", "a,\"b\"\r\n\r\n", {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        TempFolder game;
        game.WriteFile("setup.ini", c.ini);
        std::vector<UINT> states;
        const int exitCode = Run(
            [&](HWND dialog)
            {
                // The states are read before Cancel, while the controls still exist.
                states = States(dialog);
                ClickDialogButton(dialog, kCancelButton);
            });
        EXPECT_EQ(exitCode, kSettingsDone) << c.name;
        EXPECT_EQ(states, c.states) << c.name;
        // The content has to be the same to the byte, including a missing last line end, so Cancel
        // does not even normalise the file.
        EXPECT_EQ(game.ReadFile("setup.ini"), c.ini) << c.name;
        EXPECT_FALSE(game.Exists("setup.tmp")) << c.name;
    }
    EXPECT_TRUE(messageBoxes.Shown().empty());
}

TEST_F(SettingsWindow, UnusableFileShowsMissingFileAndEndsWithoutShowingTheWindow)
{
    struct Case
    {
        const char* name;
        const char* ini; // null: no file
    };
    // A check box value of 5 is refused, while the texture value 3 in the tests around this one is
    // accepted: only some digits without a matching control count as errors.
    const Case cases[] = {
        {"no setup.ini", nullptr},
        {"dynamiclighting ending in 5", "dynamiclighting=5\r\n"},
        {"postprocessing ending in a letter", "postprocessing=on\r\n"},
        {"texture value not a digit", "dividetexturesize=x\r\n"},
    };
    for (const Case& c : cases)
    {
        TempFolder game;
        if (c.ini != nullptr)
            game.WriteFile("setup.ini", c.ini);
        messageBoxes.Clear();
        shown = false;
        // If the window did open, the click on Accept would save and end with success, so the exit
        // code, the shown flag and the file checks below would all reveal it.
        EXPECT_EQ(Run([](HWND dialog) { ClickDialogButton(dialog, kAcceptButton); }),
                  kSettingsFailed)
            << c.name;
        EXPECT_FALSE(shown) << c.name;
        ExpectOneMessageBox(messageBoxes, kMissingFileText, "Missing file!", MB_OK);
        // ReadFile gives an empty text for a missing file, so the next check is needed to tell
        // that from a file created empty.
        EXPECT_EQ(game.ReadFile("setup.ini"), c.ini != nullptr ? c.ini : "") << c.name;
        EXPECT_EQ(game.Exists("setup.ini"), c.ini != nullptr) << c.name;
        EXPECT_FALSE(game.Exists("setup.tmp")) << c.name;
    }
}

TEST_F(SettingsWindow, AcceptSavesTheControlsThroughTheTemporaryFile)
{
    struct Case
    {
        const char* name;
        std::string ini;
        std::vector<int> clicks;
        std::string saved;
    };
    // Only lines with a known key are rewritten, as plain key=value: leading spaces and extra
    // letters after the key disappear. Other lines keep their text, quotes and commas included.
    // Each line ends in CR LF after saving, even if the file used LF or had no last line end.
    // Texture 3 stays as long as no option is picked, and a click on the grey check box gives 1.
    const Case cases[] = {
        {"no changes", kStandardIni, {}, kStandardIni},
        {"every setting changed",
         kStandardIni,
         {kLightingCheck, kBloomCheck, kLogCheck, kHighOption},
         "; game settings\r\nwidth=800\r\ndynamiclighting=0\r\ndividetexturesize=0\r\n"
         "producelogfiles=1\r\npostprocessing=0\r\n"},
        {"grey check box clicked",
         "dynamiclighting=2\r\n",
         {kLightingCheck},
         "dynamiclighting=1\r\n"},
        {"texture 3 kept", "dividetexturesize=3\n", {}, "dividetexturesize=3\r\n"},
        {"texture 3 replaced",
         "dividetexturesize=3\n",
         {kMediumOption, kLowOption},
         "dividetexturesize=4\r\n"},
        {"key followed by letters",
         "  producelogfilesNow =1\r\n",
         {kLogCheck},
         "producelogfiles=0\r\n"},
        {"commas, quotes, blank lines and no last line end",
         "name=\"a, b\"\r\n\r\n,,\r\ndynamiclighting=0",
         {kLightingCheck},
         "name=\"a, b\"\r\n\r\n,,\r\ndynamiclighting=1\r\n"},
    };
    for (const Case& c : cases)
    {
        TempFolder game;
        game.WriteFile("setup.ini", c.ini);
        messageBoxes.Clear();
        const int exitCode = Run(
            [&](HWND dialog)
            {
                // The clicks run in order, so for Medium and then Low the last one wins and 4 is
                // saved.
                for (int id : c.clicks)
                    ClickDialogButton(dialog, id);
                ClickDialogButton(dialog, kAcceptButton);
            });
        EXPECT_EQ(exitCode, kSettingsDone) << c.name;
        EXPECT_EQ(game.ReadFile("setup.ini"), c.saved) << c.name;
        // The temporary file stays behind after a save, with the same content as setup.ini.
        EXPECT_EQ(game.ReadFile("setup.tmp"), game.ReadFile("setup.ini")) << c.name;
        ExpectOneMessageBox(messageBoxes, "Settings saved successfully.", "Settings Saved", MB_OK);
    }
}

TEST_F(SettingsWindow, ClosingTheWindowEndsWithoutWritingAndEscapeDoesNothing)
{
    folder.WriteFile("setup.ini", kStandardIni);
    bool openAfterEscape = false;
    const int exitCode = Run(
        [&](HWND dialog)
        {
            // This leaves a change unsaved, so the unchanged file below shows that closing drops
            // it.
            ClickDialogButton(dialog, kLightingCheck);
            // IDCANCEL and IDOK are what the Windows dialog manager sends for Escape and Enter.
            // Neither may close the window or save.
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            openAfterEscape = IsWindowVisible(dialog) != FALSE;
            // WM_CLOSE is what the close button leads to. It ends the dialog with the same exit
            // code as Cancel.
            PostMessageA(dialog, WM_CLOSE, 0, 0);
        });
    EXPECT_EQ(exitCode, kSettingsDone);
    EXPECT_TRUE(openAfterEscape);
    EXPECT_EQ(folder.ReadFile("setup.ini"), kStandardIni);
    EXPECT_FALSE(folder.Exists("setup.tmp"));
    EXPECT_TRUE(messageBoxes.Shown().empty());
}

TEST_F(SettingsWindow, FailedSaveReportsAnErrorAndEndsWithAFailureCode)
{
    folder.WriteFile("setup.ini", kStandardIni);
    // A folder under the temporary file's name makes that file impossible to write. The save then
    // fails before setup.ini is touched, which the last check confirms.
    std::filesystem::create_directory("setup.tmp");
    const int exitCode = Run([](HWND dialog) { ClickDialogButton(dialog, kAcceptButton); });
    EXPECT_EQ(exitCode, kSettingsFailed);
    const std::vector<RecordedMessageBox> boxes = messageBoxes.Shown();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("setup.tmp"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(boxes[0].type, MB_OK | MB_ICONERROR);
    EXPECT_EQ(folder.ReadFile("setup.ini"), kStandardIni);
}

TEST_F(SettingsWindow, ViewLogOpensTheLogFileAndTheWindowStaysOpen)
{
    folder.WriteFile("setup.ini", kStandardIni);
    folder.WriteFile("TLRQ-Game.log", "log\n");
    const int exitCode = Run(
        [](HWND dialog)
        {
            // Two clicks must give two starts, which also shows that the window was still open
            // after the first one.
            ClickDialogButton(dialog, kViewLogButton);
            ClickDialogButton(dialog, kViewLogButton);
            ClickDialogButton(dialog, kCancelButton);
        });
    EXPECT_EQ(exitCode, kSettingsDone);
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0].program, "xdg-open");
    ASSERT_EQ(started[0].arguments.size(), 1u);
    // Only the file name is compared here; the letter case test below checks the whole argument.
    EXPECT_EQ(std::filesystem::path(started[0].arguments[0]).filename(), "TLRQ-Game.log");
    EXPECT_TRUE(messageBoxes.Shown().empty());
}

TEST_F(SettingsWindow, ViewLogWithoutALogFileSaysSoAndTheWindowStaysOpen)
{
    folder.WriteFile("setup.ini", kStandardIni);
    const int exitCode = Run(
        [](HWND dialog)
        {
            ClickDialogButton(dialog, kViewLogButton);
            // Viewing the log does not end the dialog, so the test has to cancel. The exit code
            // then shows that the missing log did not count as a failure.
            ClickDialogButton(dialog, kCancelButton);
        });
    EXPECT_EQ(exitCode, kSettingsDone);
    EXPECT_TRUE(started.empty());
    const std::vector<RecordedMessageBox> boxes = messageBoxes.Shown();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "View Log");
    EXPECT_NE(boxes[0].text.find("TLRQ-Game.log"), std::string::npos);
}

TEST_F(SettingsWindow, ViewLogOnALogThatCannotBeLookedAtSaysSoAndTheWindowStaysOpen)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, const char*>> links; // link, target
    };
    // Looking up a link that leads back to itself fails with an error instead of reporting that no
    // file exists. The box therefore carries the error icon, yet the window stays open as it does
    // for a missing log.
    const Case cases[] = {
        {"link to itself", {{"TLRQ-Game.log", "TLRQ-Game.log"}}},
        {"loop of two links", {{"TLRQ-Game.log", "other.log"}, {"other.log", "TLRQ-Game.log"}}},
        {"link in another case to itself", {{"tlrq-game.LOG", "tlrq-game.LOG"}}},
    };
    for (const Case& c : cases)
    {
        TempFolder game;
        game.WriteFile("setup.ini", kStandardIni);
        // The pairs hold the link first, but create_symlink takes the target first. Both are
        // relative, so the links land in the case's folder.
        for (const auto& [link, target] : c.links)
            std::filesystem::create_symlink(target, link);
        messageBoxes.Clear();
        const int exitCode = Run(
            [](HWND dialog)
            {
                ClickDialogButton(dialog, kViewLogButton);
                ClickDialogButton(dialog, kCancelButton);
            });
        EXPECT_EQ(exitCode, kSettingsDone) << c.name;
        EXPECT_TRUE(started.empty()) << c.name;
        const std::vector<RecordedMessageBox> boxes = messageBoxes.Shown();
        ASSERT_EQ(boxes.size(), 1u) << c.name;
        EXPECT_EQ(boxes[0].caption, "View Log") << c.name;
        EXPECT_EQ(boxes[0].type, MB_OK | MB_ICONERROR) << c.name;
        EXPECT_NE(boxes[0].text.find("TLRQ-Game.log"), std::string::npos) << boxes[0].text;
    }
}

TEST_F(SettingsWindow, AFailureInsideTheWindowIsReportedAndEndsWithAFailureCode)
{
    folder.WriteFile("setup.ini", kStandardIni);
    folder.WriteFile("TLRQ-Game.log", "log\n");
    starterThrows = true;
    // Nothing here clicks Cancel: the exception itself has to end the dialog, or Run would not
    // return this failure code.
    const int exitCode = Run([](HWND dialog) { ClickDialogButton(dialog, kViewLogButton); });
    EXPECT_EQ(exitCode, kSettingsFailed);
    const std::vector<RecordedMessageBox> boxes = messageBoxes.Shown();
    ASSERT_EQ(boxes.size(), 1u);
    // The exception's own message has to reach the user.
    EXPECT_NE(boxes[0].text.find("the starter broke"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(boxes[0].type, MB_OK | MB_ICONERROR);
    EXPECT_EQ(folder.ReadFile("setup.ini"), kStandardIni);
}

TEST_F(SettingsWindow, FindsItsFilesInAnyLetterCaseAndRewritesThemUnderTheirNames)
{
    struct Case
    {
        const char* ini;
        const char* tmp; // an existing temporary file, or null
        const char* log;
        std::vector<std::string> names; // in the folder afterwards
    };
    // On a file system that tells letter case apart, a plain lookup of setup.ini would miss
    // SETUP.INI. The expected names show that files are rewritten in place and no second spelling
    // appears; a new temporary file is called setup.tmp. The lists follow the byte order of
    // NamesIn.
    const Case cases[] = {
        {"setup.ini", nullptr, "TLRQ-Game.log", {"TLRQ-Game.log", "setup.ini", "setup.tmp"}},
        {"Setup.ini", nullptr, "tlrq-game.log", {"Setup.ini", "setup.tmp", "tlrq-game.log"}},
        {"SETUP.INI", "Setup.TMP", "TLRQ-GAME.LOG", {"SETUP.INI", "Setup.TMP", "TLRQ-GAME.LOG"}},
    };
    // The standard file with only dynamiclighting turned from 1 to 0, the result of the single
    // click below.
    const std::string saved = "; game settings\r\nwidth=800\r\ndynamiclighting=0\r\n"
                              "dividetexturesize=2\r\nproducelogfiles=0\r\npostprocessing=1\r\n";
    for (const Case& c : cases)
    {
        TempFolder game;
        game.WriteFile(c.ini, kStandardIni);
        game.WriteFile(c.log, "log\n");
        if (c.tmp != nullptr)
            game.WriteFile(c.tmp, "old\r\n");
        // Cleared for each case, because one start per case is expected.
        started.clear();
        const int exitCode = Run(
            [](HWND dialog)
            {
                ClickDialogButton(dialog, kViewLogButton);
                ClickDialogButton(dialog, kLightingCheck);
                ClickDialogButton(dialog, kAcceptButton);
            });
        EXPECT_EQ(exitCode, kSettingsDone) << c.ini;
        EXPECT_EQ(NamesIn(game.Path()), c.names) << c.ini;
        EXPECT_EQ(game.ReadFile(c.ini), saved) << c.ini;
        // An existing temporary file is overwritten under its own spelling, so its old line has to
        // be gone.
        EXPECT_EQ(game.ReadFile(c.tmp != nullptr ? c.tmp : "setup.tmp"), saved) << c.ini;
        ASSERT_EQ(started.size(), 1u) << c.ini;
        EXPECT_EQ(started[0].arguments, std::vector<std::string>{std::string("./") + c.log})
            << c.ini;
    }
}

TEST_F(SettingsWindow, ViewerThatCannotStartReportsAnErrorAndEndsWithAFailureCode)
{
    folder.WriteFile("setup.ini", kStandardIni);
    folder.WriteFile("TLRQ-Game.log", "log\n");
    starterWorks = false;
    // Here the log exists but the starter returns false. Unlike a missing log, this ends the
    // dialog with a failure, again without a click on Cancel.
    const int exitCode = Run([](HWND dialog) { ClickDialogButton(dialog, kViewLogButton); });
    EXPECT_EQ(exitCode, kSettingsFailed);
    const std::vector<RecordedMessageBox> boxes = messageBoxes.Shown();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].type, MB_OK | MB_ICONERROR);
    EXPECT_EQ(folder.ReadFile("setup.ini"), kStandardIni);
    EXPECT_FALSE(folder.Exists("setup.tmp"));
}

TEST_F(SettingsWindow, ControlsFollowTheFormLayout)
{
    struct Case
    {
        int id;
        ControlKind kind;
        const char* text;
        RECT pixels; // in the client area
        const char* toolTip;
    };
    // Twips / 15; controls in the frame are offset by its origin (16, 56).
    const Case cases[] = {
        {kLightingCheck,
         ControlKind::CheckBox,
         "Dynamic Lighting",
         {32, 80, 137, 97},
         "Display or ignore dynamic lights"},
        {kBloomCheck,
         ControlKind::CheckBox,
         "Post Processing",
         {152, 80, 249, 97},
         "Enable or disable bloom and DOF"},
        {kLowOption, ControlKind::RadioButton, "Low", {120, 112, 169, 129}, "25% texture value"},
        {kMediumOption,
         ControlKind::RadioButton,
         "Medium",
         {176, 112, 241, 129},
         "50% texture value"},
        {kHighOption, ControlKind::RadioButton, "High", {248, 112, 297, 129}, "100% texture value"},
        {kLogCheck,
         ControlKind::CheckBox,
         "Enable log file in game folder to help identify problems.",
         {32, 144, 345, 161},
         "Enable or disable logging"},
        {kAcceptButton,
         ControlKind::PushButton,
         "Accept",
         {296, 184, 361, 209},
         "Accept changes and close"},
        {kCancelButton,
         ControlKind::PushButton,
         "Cancel",
         {216, 184, 289, 209},
         "Cancel changes and close"},
        {kViewLogButton,
         ControlKind::PushButton,
         "View Log",
         {16, 184, 89, 209},
         "View available log file"},
        {kDescriptionLabel,
         ControlKind::Static,
         "If the game plays slow or choppy, turning off or tuning down some of the graphic "
         "features may improve performance. Unselect features or lower the values to gain "
         "performance.",
         {16, 8, 361, 49},
         ""},
        {kSettingsFrame, ControlKind::GroupBox, "Settings", {16, 56, 361, 177}, ""},
        {kQualityLabel, ControlKind::Static, "Texture Quality", {32, 112, 103, 125}, ""},
    };
    // The control kinds, the units and the font are read from the template; the running window is
    // asked for the rest.
    const DialogTemplate form = SettingsDialog::Template("");
    folder.WriteFile("setup.ini", kStandardIni);
    Run(
        [&](HWND dialog)
        {
            EXPECT_EQ(TextOf(dialog), "  Game Settings");
            RECT client{};
            GetClientRect(dialog, &client);
            EXPECT_EQ(client.right, 377);
            EXPECT_EQ(client.bottom, 221);
            RECT window{};
            GetWindowRect(dialog, &window);
            // The window, borders included, is centred on the 1024 by 768 headless screen, with
            // the halves rounded as integers.
            EXPECT_EQ(window.left, (1024 - (window.right - window.left)) / 2);
            EXPECT_EQ(window.top, (768 - (window.bottom - window.top)) / 2);
            for (const Case& c : cases)
            {
                const HWND control = GetDlgItem(dialog, c.id);
                const RECT rect = GetControlRect(control);
                EXPECT_EQ(TextOf(control), c.text) << c.id;
                EXPECT_EQ(GetToolTipText(control), c.toolTip) << c.id;
                // The frame caption is the one bold text among the controls.
                EXPECT_EQ(IsFontBold(control), c.id == kSettingsFrame) << c.id;
                EXPECT_TRUE(IsWindowVisible(control) && IsWindowEnabled(control)) << c.id;
                EXPECT_EQ(rect.left, c.pixels.left) << c.id;
                EXPECT_EQ(rect.top, c.pixels.top) << c.id;
                EXPECT_EQ(rect.right, c.pixels.right) << c.id;
                EXPECT_EQ(rect.bottom, c.pixels.bottom) << c.id;
            }
            ClickDialogButton(dialog, kCancelButton);
        });
    // The sizes have to agree first, or the loop could run past the end of the cases.
    ASSERT_EQ(form.controls.size(), std::size(cases));
    for (std::size_t index = 0; index < form.controls.size(); ++index)
        EXPECT_EQ(form.controls[index].kind, cases[index].kind) << cases[index].id;
    EXPECT_EQ(form.units, TemplateUnits::Twips);
    EXPECT_EQ(form.fontName, "MS Sans Serif");
}

TEST_F(SettingsWindow, TabOrderFollowsTheTabIndexesAndOptionsFormOneGroup)
{
    folder.WriteFile("setup.ini", kStandardIni);
    std::vector<int> tabOrder;
    std::vector<UINT> options;
    Run(
        [&](HWND dialog)
        {
            // Starting from null gives the first tab stop. Nine controls take part, so the tenth
            // step has to arrive at the first one again.
            HWND item = GetNextDlgTabItem(dialog, nullptr, FALSE);
            for (int step = 0; step < 10; ++step, item = GetNextDlgTabItem(dialog, item, FALSE))
                tabOrder.push_back(GetDlgCtrlID(item));
            // Low and then High are clicked. If the options did not form one group, Low would stay
            // checked and the result would be 1, 0, 1.
            ClickDialogButton(dialog, kLowOption);
            ClickDialogButton(dialog, kHighOption);
            for (int id : {kLowOption, kMediumOption, kHighOption})
                options.push_back(IsDlgButtonChecked(dialog, id));
            ClickDialogButton(dialog, kCancelButton);
        });
    EXPECT_EQ(tabOrder, (std::vector<int>{kLightingCheck, kBloomCheck, kLowOption, kMediumOption,
                                          kHighOption, kLogCheck, kAcceptButton, kCancelButton,
                                          kViewLogButton, kLightingCheck}));
    EXPECT_EQ(options, (std::vector<UINT>{0, 0, 1}));
}
