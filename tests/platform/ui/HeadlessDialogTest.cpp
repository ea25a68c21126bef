/*
 * Checks the dialog calls on the headless backend, where a driver callback takes the place of the
 * user. Run installs the driver, supplies a default handler if the test has none and runs the
 * sample dialog modally. The procedure gets WM_INITDIALOG first, then the driver acts on the shown
 * dialog, then posted messages are delivered; a dialog still open after that returns -1. Handles
 * die with the dialog, so tests copy what they need into locals inside the driver and compare it
 * afterwards.
 */
#include "platform/ui/Dialogs.h"
#include "platform/ui/WindowBackend.h"

#include "tests/platform/ui/DialogTestSupport.h"
#include "tests/support/MessageBoxLog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{

constexpr int kTemplateId = 300;

class HeadlessDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Backend and screen size are shared by the process and some tests change them, so both
        // are set again before each test.
        SetWindowBackend(WindowBackendKind::Headless);
        SetHeadlessScreenSize(1024, 768);
        SetMessageBoxRecorder(&messageBoxes);
    }
    void TearDown() override
    {
        // Drivers capture locals of the test by reference, and the message box log is a member of
        // the fixture. Both pointers have to go before those objects are reused or destroyed.
        SetHeadlessDialogDriver(nullptr);
        SetMessageBoxRecorder(nullptr);
    }

    // Runs the sample dialog with `driver` as the user; the procedure ends
    // the dialog with the id of OK or Cancel when they are clicked.
    INT_PTR Run(HeadlessDialogDriver driver)
    {
        // An empty driver is allowed; the dialog then runs with no user at all.
        SetHeadlessDialogDriver(std::move(driver));
        // A handler set by the test is kept, and so is the default one on a second Run. The
        // message log isn't cleared between runs either.
        if (!recorder.handler)
            recorder.handler = EndOnOkOrCancel;
        return RunRecordedDialog(kTemplateId, SampleTemplate(), recorder);
    }

    static INT_PTR EndOnOkOrCancel(HWND dialog, UINT message, WPARAM wParam, LPARAM)
    {
        // Only the id in the low word is compared; the notification code in the high word plays no
        // part.
        if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL))
        {
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    }

    DialogRecorder recorder;
    MessageBoxLog messageBoxes;
};

std::string TextOf(HWND window)
{
    // Text longer than 255 characters would be cut, which is ample for the sample's captions.
    char buffer[256];
    GetWindowTextA(window, buffer, sizeof buffer);
    return buffer;
}

} // namespace

// A plain TEST, because the fixture would select the headless backend itself and hide the choice
// being checked.
TEST(WindowBackendChoice, AutomaticChoiceRunsHeadlessWithoutADisplay)
{
    // The change applies to the whole process and lasts after this test.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // Even an explicit request for GTK falls back to headless when there is no display.
    for (WindowBackendKind kind : {WindowBackendKind::Automatic, WindowBackendKind::Gtk})
    {
        SetWindowBackend(kind);
        EXPECT_EQ(ActiveWindowBackend(), WindowBackendKind::Headless);
    }
}

TEST_F(HeadlessDialog, UnknownTemplatesAndMissingProceduresFail)
{
    // A valid template is registered first, so the calls below fail for the one thing each of them
    // gets wrong.
    RegisterDialogTemplate(GetModuleHandleA(nullptr), kTemplateId, SampleTemplate());
    DialogRecorder unused;
    const auto procedure = [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return 0; };
    // No template is registered under 999. The result -1 is distinct from the ids with which
    // dialogs here normally end.
    EXPECT_EQ(
        DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(999), nullptr, procedure, 0),
        -1);
    // The id exists, but only for the program's own module.
    EXPECT_EQ(DialogBoxParamA(GetModuleHandleA("other.dll"), MAKEINTRESOURCEA(kTemplateId), nullptr,
                              procedure, 0),
              -1);
    // Templates are registered by number, so a resource given by name finds none.
    EXPECT_EQ(DialogBoxParamA(GetModuleHandleA(nullptr), "NAMED", nullptr, procedure, 0), -1);
    EXPECT_EQ(DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kTemplateId), nullptr,
                              nullptr, 0),
              -1);
}

TEST_F(HeadlessDialog, InitDialogComesFirstWithTheInitParamBeforeTheDialogIsShown)
{
    // Starts at the opposite of the expected value, as does visibleForDriver, so a callback that
    // never ran would fail the test.
    bool visibleDuringInit = true;
    recorder.handler = [&](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR
    {
        if (message == WM_INITDIALOG)
        {
            visibleDuringInit = IsWindowVisible(dialog) != FALSE;
            // WM_INITDIALOG carries in wParam the control due to get the default focus, here the
            // first tab stop.
            EXPECT_EQ(reinterpret_cast<HWND>(wParam), GetDlgItem(dialog, kPlainCheck));
        }
        // The default handler ignores lParam, so 0 will do.
        return EndOnOkOrCancel(dialog, message, wParam, 0);
    };
    bool visibleForDriver = false;
    const INT_PTR result = Run(
        [&](HWND dialog)
        {
            visibleForDriver = IsWindowVisible(dialog) != FALSE;
            ClickDialogButton(dialog, IDOK);
        });
    EXPECT_EQ(result, IDOK);
    ASSERT_FALSE(recorder.messages.empty());
    EXPECT_EQ(recorder.messages.front().message, static_cast<UINT>(WM_INITDIALOG));
    // RunRecordedDialog passes the recorder's address as the init parameter, and it must arrive
    // unchanged.
    EXPECT_EQ(recorder.messages.front().lParam, reinterpret_cast<LPARAM>(&recorder));
    EXPECT_FALSE(visibleDuringInit);
    EXPECT_TRUE(visibleForDriver);
}

TEST_F(HeadlessDialog, EndingDuringInitNeverShowsTheDialogNorCallsTheDriver)
{
    recorder.handler = [](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR
    {
        // Ending during initialisation skips both showing the window and the driver, but the
        // result 7 still reaches the caller.
        if (message == WM_INITDIALOG)
            EndDialog(dialog, 7);
        return FALSE;
    };
    bool driven = false;
    EXPECT_EQ(Run([&](HWND) { driven = true; }), 7);
    EXPECT_FALSE(driven);
}

TEST_F(HeadlessDialog, ButtonClickSendsCommandWithIdNotificationAndControlHandle)
{
    HWND okHandle = nullptr;
    Run(
        [&](HWND dialog)
        {
            okHandle = GetDlgItem(dialog, IDOK);
            ClickDialogButton(dialog, IDOK);
        });
    // The click on OK ends the dialog, so its command has to be the last message the procedure
    // received.
    const ReceivedMessage& command = recorder.messages.back();
    EXPECT_EQ(command.message, static_cast<UINT>(WM_COMMAND));
    // MAKEWPARAM puts the id in the low word and the notification in the high word; lParam carries
    // the handle of the clicked control.
    EXPECT_EQ(command.wParam, MAKEWPARAM(IDOK, BN_CLICKED));
    EXPECT_EQ(command.lParam, reinterpret_cast<LPARAM>(okHandle));
}

TEST_F(HeadlessDialog, DialogThatNeverEndsReturnsMinusOneInsteadOfHanging)
{
    // Clicking a check box sends a command that ends nothing. Once the driver has returned and no
    // message is waiting, the loop gives up with -1; the next line shows the same without a
    // driver.
    EXPECT_EQ(Run([](HWND dialog) { ClickDialogButton(dialog, kPlainCheck); }), -1);
    EXPECT_EQ(Run(nullptr), -1);
}

TEST_F(HeadlessDialog, ClicksChangeCheckStatesBeforeTheCommandArrives)
{
    // One starting state and the states expected after successive clicks; the length of the list
    // sets the number of clicks.
    struct Case
    {
        int id;
        UINT initial;
        std::vector<UINT> afterEachClick;
    };
    // A plain box alternates between two states, and an indeterminate one goes to checked first.
    // The three-state box cycles from unchecked to checked to indeterminate and back.
    const Case cases[] = {
        {kPlainCheck, BST_UNCHECKED, {BST_CHECKED, BST_UNCHECKED, BST_CHECKED}},
        {kPlainCheck, BST_INDETERMINATE, {BST_CHECKED, BST_UNCHECKED}},
        {kTriStateCheck, BST_UNCHECKED, {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}},
        {kTriStateCheck, BST_INDETERMINATE, {BST_UNCHECKED, BST_CHECKED}},
    };
    for (const Case& c : cases)
    {
        std::vector<UINT> seenByProcedure;
        // Assigned anew for each case, because Run keeps an existing handler and the old one
        // refers to a list that no longer exists.
        recorder.handler = [&](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR
        {
            // The state is read while the command is being handled, which proves that the box
            // changed before the command was sent.
            if (message == WM_COMMAND && LOWORD(wParam) == c.id)
                seenByProcedure.push_back(IsDlgButtonChecked(dialog, c.id));
            return EndOnOkOrCancel(dialog, message, wParam, 0);
        };
        Run(
            [&](HWND dialog)
            {
                // Sets the starting state without a command, so the list holds only the results of
                // clicks.
                CheckDlgButton(dialog, c.id, c.initial);
                for (std::size_t click = 0; click < c.afterEachClick.size(); ++click)
                    ClickDialogButton(dialog, c.id);
                ClickDialogButton(dialog, IDOK);
            });
        EXPECT_EQ(seenByProcedure, c.afterEachClick) << c.id << " from " << c.initial;
    }
}

TEST_F(HeadlessDialog, RadioButtonsOfOneGroupExcludeEachOtherOnly)
{
    std::vector<UINT> states;
    Run(
        [&](HWND dialog)
        {
            // The button of the other group is checked first, so it would be cleared if the later
            // clicks reached beyond their own group. Clicking C clears A.
            ClickDialogButton(dialog, kRadioOtherGroup);
            ClickDialogButton(dialog, kRadioA);
            ClickDialogButton(dialog, kRadioC);
            for (int id : {kRadioA, kRadioB, kRadioC, kRadioOtherGroup})
                states.push_back(IsDlgButtonChecked(dialog, id));
            ClickDialogButton(dialog, IDOK);
        });
    EXPECT_EQ(states, (std::vector<UINT>{BST_UNCHECKED, BST_UNCHECKED, BST_CHECKED, BST_CHECKED}));
}

TEST_F(HeadlessDialog, CheckRadioButtonSetsOneOfAnIdRangeWithoutCommands)
{
    std::vector<UINT> states;
    Run(
        [&](HWND dialog)
        {
            CheckDlgButton(dialog, kRadioOtherGroup, BST_CHECKED);
            // The range goes by ids, 103 to 105, and checks 104. The button 106 lies outside it
            // and keeps its check.
            EXPECT_TRUE(CheckRadioButton(dialog, kRadioA, kRadioC, kRadioB));
            for (int id : {kRadioA, kRadioB, kRadioC, kRadioOtherGroup})
                states.push_back(IsDlgButtonChecked(dialog, id));
            ClickDialogButton(dialog, IDOK);
        });
    EXPECT_EQ(states, (std::vector<UINT>{BST_UNCHECKED, BST_CHECKED, BST_UNCHECKED, BST_CHECKED}));
    // Only the click on OK sent a command; setting states from code is silent.
    EXPECT_EQ(recorder.CommandIds(), std::vector<WORD>{IDOK});
}

TEST_F(HeadlessDialog, CheckMessagesOnlyAcceptStatesTheControlCanHold)
{
    std::vector<UINT> states;
    Run(
        [&](HWND dialog)
        {
            // Three refusals: a radio button can't be indeterminate, 7 is no check state, and a
            // push button holds no check. The three-state box accepts BST_INDETERMINATE, here
            // through BM_SETCHECK.
            CheckDlgButton(dialog, kRadioA, BST_INDETERMINATE);
            CheckDlgButton(dialog, kPlainCheck, 7);
            CheckDlgButton(dialog, IDOK, BST_CHECKED);
            SendMessageA(GetDlgItem(dialog, kTriStateCheck), BM_SETCHECK, BST_INDETERMINATE, 0);
            for (int id : {kRadioA, kPlainCheck, IDOK, kTriStateCheck})
                states.push_back(
                    static_cast<UINT>(SendMessageA(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0)));
            ClickDialogButton(dialog, IDOK);
        });
    EXPECT_EQ(states,
              (std::vector<UINT>{BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED, BST_INDETERMINATE}));
}

TEST_F(HeadlessDialog, HiddenDisabledAndStaticControlsIgnoreClicks)
{
    Run(
        [&](HWND dialog)
        {
            // 4242 is the id of no control, so a click on a missing control has to do nothing as
            // well.
            for (int id : {kHiddenButton, kDisabledButton, kBlackRect, kFrame, 4242})
                ClickDialogButton(dialog, id);
            // The same button sends its command once enabled, which shows that its state alone
            // held back the earlier click.
            EnableWindow(GetDlgItem(dialog, kDisabledButton), TRUE);
            ClickDialogButton(dialog, kDisabledButton);
            ClickDialogButton(dialog, IDCANCEL);
        });
    EXPECT_EQ(recorder.CommandIds(), (std::vector<WORD>{kDisabledButton, IDCANCEL}));
}

TEST_F(HeadlessDialog, CloseRequestLeavesTheDialogOpenUnlessTheProcedureEndsIt)
{
    recorder.handler = [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; };
    // The cancel command finds a handler that ends nothing, so the dialog stays open and runs out
    // of messages.
    EXPECT_EQ(Run([](HWND dialog) { PostMessageA(dialog, WM_CLOSE, 0, 0); }), -1);
    // The dialog's default answer to an unhandled close is a cancel command.
    EXPECT_EQ(recorder.CommandIds(), std::vector<WORD>{IDCANCEL});

    // Clears the log and the handler. Otherwise the cancel command of the first run would still be
    // there for the last check.
    recorder = {};
    recorder.handler = [](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR
    {
        if (message != WM_CLOSE)
            return FALSE;
        EndDialog(dialog, 1002);
        // TRUE marks the close as handled, so the default cancel command isn't sent.
        return TRUE;
    };
    EXPECT_EQ(Run([](HWND dialog) { SendMessageA(dialog, WM_CLOSE, 0, 0); }), 1002);
    EXPECT_TRUE(recorder.CommandIds().empty());
}

TEST_F(HeadlessDialog, PostedMessagesArriveInOrderAfterTheDriverUntilTheDialogEnds)
{
    std::size_t messagesWhenDriverReturned = 0;
    Run(
        [&](HWND dialog)
        {
            // The four posts are only queued. The third ends the dialog, so the fourth, for
            // kRadioA, is dropped.
            PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(kLabel, BN_CLICKED), 0);
            // A click message posted to a control reaches the procedure as that control's command.
            PostMessageA(GetDlgItem(dialog, kPlainCheck), BM_CLICK, 0, 0);
            PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(kRadioA, BN_CLICKED), 0);
            messagesWhenDriverReturned = recorder.messages.size();
        });
    // The one message is WM_INITDIALOG; none of the posted ones has been delivered while the
    // driver runs.
    EXPECT_EQ(messagesWhenDriverReturned, 1u);
    EXPECT_EQ(recorder.CommandIds(), (std::vector<WORD>{kLabel, kPlainCheck, IDOK}));
}

TEST_F(HeadlessDialog, TextsToolTipsBoldAndStylesComeFromTheTemplate)
{
    Run(
        [&](HWND dialog)
        {
            EXPECT_EQ(TextOf(dialog), "Sample");
            EXPECT_EQ(TextOf(GetDlgItem(dialog, kCancelButton)), "Cancel");
            EXPECT_EQ(GetToolTipText(GetDlgItem(dialog, kTriStateCheck)), "Three states");
            // A control without a tooltip gives an empty string.
            EXPECT_EQ(GetToolTipText(GetDlgItem(dialog, kPlainCheck)), "");
            EXPECT_TRUE(IsFontBold(GetDlgItem(dialog, kFrame)));
            EXPECT_FALSE(IsFontBold(GetDlgItem(dialog, kLabel)));
            // The mask picks out the one bit, since the style also holds the visibility and tab
            // stop flags.
            EXPECT_EQ(GetWindowLongPtrA(GetDlgItem(dialog, kCancelButton), GWL_STYLE) & BS_FLAT,
                      static_cast<LONG_PTR>(BS_FLAT));
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, kHiddenButton)));
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kDisabledButton)));
            EXPECT_EQ(GetDlgCtrlID(GetDlgItem(dialog, kRadioB)), kRadioB);
            EXPECT_EQ(GetDlgItem(dialog, 4242), nullptr);

            EXPECT_TRUE(SetWindowTextA(GetDlgItem(dialog, kLabel), "Changed"));
            EXPECT_EQ(TextOf(GetDlgItem(dialog, kLabel)), "Changed");
            char small[4];
            // Four bytes hold three characters and the terminator; the returned length leaves the
            // terminator out.
            EXPECT_EQ(GetWindowTextA(GetDlgItem(dialog, kLabel), small, sizeof small), 3);
            EXPECT_EQ(std::string(small), "Cha");
            ClickDialogButton(dialog, IDOK);
        });
}

TEST_F(HeadlessDialog, TabOrderIsTemplateOrderOfVisibleEnabledTabStops)
{
    std::vector<int> forward;
    std::vector<int> backward;
    Run(
        [&](HWND dialog)
        {
            // A null start gives the first tab stop going forward and, below, the last one going
            // back.
            HWND item = GetNextDlgTabItem(dialog, nullptr, FALSE);
            // Eight stops and one more step to show the wrap to kPlainCheck. Hidden and disabled
            // buttons are left out.
            for (int step = 0; step < 9; ++step, item = GetNextDlgTabItem(dialog, item, FALSE))
                forward.push_back(GetDlgCtrlID(item));
            item = GetNextDlgTabItem(dialog, nullptr, TRUE);
            for (int step = 0; step < 2; ++step, item = GetNextDlgTabItem(dialog, item, TRUE))
                backward.push_back(GetDlgCtrlID(item));
            ClickDialogButton(dialog, IDOK);
        });
    EXPECT_EQ(forward, (std::vector<int>{kPlainCheck, kTriStateCheck, kRadioA, kRadioB, kRadioC,
                                         kRadioOtherGroup, IDOK, IDCANCEL, kPlainCheck}));
    EXPECT_EQ(backward, (std::vector<int>{IDCANCEL, IDOK}));
}

TEST_F(HeadlessDialog, RectanglesFollowTheLayoutAndMoveWindow)
{
    RECT window{};
    RECT client{};
    RECT control{};
    RECT controlOnScreen{};
    RECT moved{};
    RECT movedClient{};
    Run(
        [&](HWND dialog)
        {
            GetWindowRect(dialog, &window);
            GetClientRect(dialog, &client);
            control = GetControlRect(GetDlgItem(dialog, kPlainCheck));
            GetWindowRect(GetDlgItem(dialog, kPlainCheck), &controlOnScreen);
            // The size includes the frame, and the negative x shows that the position isn't
            // limited to the screen.
            MoveWindow(dialog, -5, 40, 400, 300, TRUE);
            GetWindowRect(dialog, &moved);
            GetClientRect(dialog, &movedClient);
            ClickDialogButton(dialog, IDOK);
        });
    // 200 x 120 dialog units at 6 x 13 base units; the caption frame around it.
    EXPECT_EQ(client.right, 300);
    // Heights scale by 13 / 8, so 120 gives 195; widths scale by 6 / 4, so 200 gives 300.
    EXPECT_EQ(client.bottom, 195);
    // The frame adds 3 pixels left and right. Vertically it adds 22 above the client area and 3
    // below, 25 in all.
    EXPECT_EQ(window.right - window.left - client.right, 6);
    EXPECT_EQ(window.bottom - window.top - client.bottom, 25);
    // The template's position (10, 20) becomes 15 and 32.5, rounded up to 33.
    EXPECT_EQ(window.left, 15);
    EXPECT_EQ(window.top, 33);
    // Inside the group box at (5, 2): (8, 3) + (15, 20), 90 x 16.
    EXPECT_EQ(control.left, 23);
    EXPECT_EQ(control.top, 23);
    EXPECT_EQ(control.right - control.left, 90);
    // 10 units give 16.25, rounded to 16. Halves go up: the group box's 5 gives 7.5 and counts as
    // 8.
    EXPECT_EQ(control.bottom - control.top, 16);
    // The screen position adds the left frame, then the control's place in the client area; the
    // line below adds the caption's 22 in the same way.
    EXPECT_EQ(controlOnScreen.left, window.left + 3 + 23);
    EXPECT_EQ(controlOnScreen.top, window.top + 22 + 23);
    EXPECT_EQ(moved.left, -5);
    EXPECT_EQ(moved.top, 40);
    // -5 + 400 = 395 and 40 + 300 = 340.
    EXPECT_EQ(moved.right, 395);
    EXPECT_EQ(moved.bottom, 340);
    // The same frame is taken off the new size: 400 - 6 = 394 and 300 - 25 = 275.
    EXPECT_EQ(movedClient.right, 394);
    EXPECT_EQ(movedClient.bottom, 275);
}

TEST_F(HeadlessDialog, QuitRequestEndsTheRunningDialogWithZero)
{
    recorder.handler = [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; };
    // The result is 0, neither the quit code 3 nor the -1 of a dialog that runs out of messages.
    EXPECT_EQ(Run([](HWND) { PostQuitMessage(3); }), 0);
}

TEST_F(HeadlessDialog, ScreenSizeIsSettable)
{
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
    SetHeadlessScreenSize(640, 480);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 480);
    // A metric the backend doesn't know gives 0.
    EXPECT_EQ(GetSystemMetrics(42), 0);
}

TEST_F(HeadlessDialog, MessageBoxesAreRecordedAndAnsweredWithOk)
{
    EXPECT_EQ(MessageBoxA(nullptr, "Text", "Title", MB_OK | MB_ICONERROR), IDOK);
    // Null texts are accepted: the text is recorded as empty and the caption as "Error".
    EXPECT_EQ(MessageBoxA(nullptr, nullptr, nullptr, MB_OK), IDOK);
    const std::vector<RecordedMessageBox> boxes = messageBoxes.Shown();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Text");
    EXPECT_EQ(boxes[0].caption, "Title");
    EXPECT_EQ(boxes[0].type, MB_OK | MB_ICONERROR);
    EXPECT_EQ(boxes[1].text, "");
    EXPECT_EQ(boxes[1].caption, "Error");
}

TEST_F(HeadlessDialog, OnlyTheRecorderInstalledAtTheTimeIsToldOfAMessageBox)
{
    // Removes the log installed by SetUp, which must still be empty at the end.
    SetMessageBoxRecorder(nullptr);
    EXPECT_EQ(MessageBoxA(nullptr, "Before", "Title", MB_OK), IDOK);
    MessageBoxLog later;
    SetMessageBoxRecorder(&later);
    EXPECT_EQ(MessageBoxA(nullptr, "While installed", "Title", MB_ICONEXCLAMATION), IDOK);
    // `later` is a local, so it has to be removed before it goes out of scope.
    SetMessageBoxRecorder(nullptr);
    EXPECT_EQ(MessageBoxA(nullptr, "After", "Title", MB_OK), IDOK);
    ASSERT_EQ(later.Shown().size(), 1u);
    EXPECT_EQ(later.Shown()[0].text, "While installed");
    EXPECT_EQ(later.Shown()[0].type, MB_ICONEXCLAMATION);
    EXPECT_TRUE(messageBoxes.Shown().empty());
}

TEST_F(HeadlessDialog, NativeWidgetsNeedTheGtkBackend)
{
    // Its address is merely a non-null pointer, so the refusal below can't come from a missing
    // widget.
    int widget = 0;
    Run(
        [&](HWND dialog)
        {
            EXPECT_FALSE(AttachNativeChild(GetDlgItem(dialog, kBlackRect), &widget, 0, 0, 5, 5));
            EXPECT_EQ(GetNativeWindow(dialog), nullptr);
            ClickDialogButton(dialog, IDOK);
        });
}

TEST_F(HeadlessDialog, NullAndStaleHandlesAreRefused)
{
    HWND stale = nullptr;
    Run(
        [&](HWND dialog)
        {
            // The handle is kept after its dialog has ended; it isn't null, but it no longer names
            // a window.
            stale = GetDlgItem(dialog, IDOK);
            ClickDialogButton(dialog, IDOK);
        });
    for (HWND handle : {static_cast<HWND>(nullptr), stale})
    {
        // The known values show at the end that refused calls left the caller's rectangle and text
        // untouched.
        RECT rect{1, 2, 3, 4};
        char text[8] = "x";
        EXPECT_FALSE(IsWindow(handle));
        EXPECT_FALSE(EndDialog(handle, 1));
        EXPECT_EQ(GetDlgItem(handle, IDOK), nullptr);
        EXPECT_EQ(GetDlgCtrlID(handle), 0);
        EXPECT_FALSE(SetWindowTextA(handle, "x"));
        EXPECT_EQ(GetWindowTextA(handle, text, sizeof text), 0);
        EXPECT_FALSE(GetWindowRect(handle, &rect));
        EXPECT_FALSE(GetClientRect(handle, &rect));
        EXPECT_FALSE(MoveWindow(handle, 0, 0, 1, 1, TRUE));
        EXPECT_FALSE(EnableWindow(handle, TRUE));
        EXPECT_FALSE(IsWindowEnabled(handle));
        EXPECT_FALSE(IsWindowVisible(handle));
        EXPECT_EQ(SendMessageA(handle, BM_GETCHECK, 0, 0), 0);
        EXPECT_FALSE(PostMessageA(handle, WM_CLOSE, 0, 0));
        EXPECT_FALSE(CheckDlgButton(handle, IDOK, BST_CHECKED));
        // An unknown dialog reads as unchecked, the same answer as for a box that really is
        // unchecked.
        EXPECT_EQ(IsDlgButtonChecked(handle, IDOK), BST_UNCHECKED);
        EXPECT_FALSE(CheckRadioButton(handle, 1, 2, 1));
        EXPECT_EQ(GetWindowLongPtrA(handle, GWL_STYLE), 0);
        EXPECT_EQ(SetWindowLongPtrA(handle, GWLP_USERDATA, 5), 0);
        EXPECT_EQ(GetNextDlgTabItem(handle, nullptr, FALSE), nullptr);
        EXPECT_EQ(GetNativeWindow(handle), nullptr);
        EXPECT_FALSE(AttachNativeChild(handle, &rect, 0, 0, 1, 1));
        // Returns nothing to compare; the call only has to come back without effect.
        ClickDialogButton(handle, IDOK);
        EXPECT_EQ(rect.left, 1);
        EXPECT_EQ(std::string(text), "x");
    }
}
