/*
 * Runs a scripted headless dialog on screens of several sizes and checks where centring puts its
 * window. CentredRect installs a driver that moves the dialog, centres it, records its rectangle
 * and closes it, and the test compares that rectangle with a table. The backend has to be switched
 * to headless before the first screen size is set and the first dialog is run.
 */
#include "platform/ui/WindowPlacement.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/WindowBackend.h"

#include "tests/platform/ui/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

constexpr int kTemplateId = 301;
constexpr int kWindowWidth = 300;
constexpr int kWindowHeight = 200;

// The window rectangle after a window of 300 x 200 at (7, 9) is centred.
RECT CentredRect()
{
    RECT rect{};
    DialogRecorder recorder;
    // The driver holds a reference to the local rect, so it is removed again before this function
    // returns.
    SetHeadlessDialogDriver(
        [&rect](HWND dialog)
        {
            MoveWindow(dialog, 7, 9, kWindowWidth, kWindowHeight, TRUE);
            CentreOnScreen(dialog);
            GetWindowRect(dialog, &rect);
            EndDialog(dialog, IDOK);
        });
    RunRecordedDialog(kTemplateId, SampleTemplate(), recorder);
    SetHeadlessDialogDriver(nullptr);
    return rect;
}

} // namespace

TEST(WindowPlacement, CentresWithTruncatingHalvesOnScreensOfAnySize)
{
    SetWindowBackend(WindowBackendKind::Headless);
    struct Case
    {
        int screenWidth;
        int screenHeight;
        int left;
        int top;
    };
    // Each half is cut toward zero: 1025 - 300 = 725 gives 362, and 297 - 300 = -3 gives -1, where
    // rounding down would give -2. A screen smaller than the window gives negative positions.
    const Case cases[] = {
        {1024, 768, 362, 284}, {1025, 769, 362, 284}, {1026, 770, 363, 285}, {300, 200, 0, 0},
        {301, 201, 0, 0},      {299, 199, 0, 0},      {297, 197, -1, -1},    {100, 80, -100, -60},
    };
    for (const Case& c : cases)
    {
        SetHeadlessScreenSize(c.screenWidth, c.screenHeight);
        const RECT rect = CentredRect();
        const std::string screen =
            std::to_string(c.screenWidth) + "x" + std::to_string(c.screenHeight);
        EXPECT_EQ(rect.left, c.left) << screen;
        EXPECT_EQ(rect.top, c.top) << screen;
        EXPECT_EQ(rect.right - rect.left, kWindowWidth) << screen;
        EXPECT_EQ(rect.bottom - rect.top, kWindowHeight) << screen;
    }
    // The screen size outlives this test, so later ones get 1024 x 768 again.
    SetHeadlessScreenSize(1024, 768);
}
