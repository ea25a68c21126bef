/*
 * Compares the launcher's dialog template with fixed values, first the dialog itself and then its
 * controls in order. The template is plain data, so no window is opened.
 */
#include "launcher/LauncherDialog.h"

#include <gtest/gtest.h>

namespace
{

// Holds the fields that differ between controls; those that are equal for all are checked directly
// in the loop.
struct ExpectedControl
{
    int id;
    ControlKind kind;
    const char* text;
    int x, y, width, height;
    DWORD style;
};

// The icon path is the one value taken from the caller and must come back unchanged.
TEST(LauncherDialogTemplateTest, HoldsTheStartDialogAsData)
{
    const DialogTemplate dialog = LauncherDialogTemplate("/opt/icon.png");
    EXPECT_EQ(dialog.style, WS_POPUP | WS_BORDER | DS_SETFONT);
    EXPECT_EQ(dialog.title, "");
    EXPECT_EQ(dialog.x, 0);
    EXPECT_EQ(dialog.y, 0);
    EXPECT_EQ(dialog.width, 443);
    EXPECT_EQ(dialog.height, 331);
    EXPECT_EQ(dialog.fontName, "MS Sans Serif");
    EXPECT_EQ(dialog.fontPointSize, 8);
    EXPECT_EQ(dialog.units, TemplateUnits::DialogUnits);
    EXPECT_EQ(dialog.iconPath, "/opt/icon.png");
}

TEST(LauncherDialogTemplateTest, ListsTheControlsInTemplateOrder)
{
    // Style of the six visible buttons' common kind; control 1000 lacks WS_VISIBLE and adds
    // WS_DISABLED, so it is hidden and dead.
    const DWORD button = WS_VISIBLE | WS_TABSTOP | BS_FLAT;
    // The layout keeps a margin of 7: the page area ends at 7 + 429 = 436 of 443, the bottom row
    // at 310 + 14 = 324 of 331.
    const ExpectedControl expected[] = {
        {1000, ControlKind::PushButton, "Start Game", 7, 285, 90, 14,
         WS_DISABLED | WS_TABSTOP | BS_FLAT},
        {1001, ControlKind::PushButton, "Game Settings", 209, 310, 68, 14, button},
        {1002, ControlKind::PushButton, "Exit", 373, 310, 63, 14, button},
        {1026, ControlKind::Static, "", 7, 7, 429, 298, WS_VISIBLE | SS_BLACKRECT},
        {1003, ControlKind::PushButton, "Start in windowed mode", 103, 310, 85, 14, button},
        {1004, ControlKind::PushButton, "Start in fullscreen mode", 7, 310, 90, 14, button},
        {1005, ControlKind::PushButton, "Readme.txt", 285, 310, 68, 14, button},
    };
    const std::vector<DialogControl> controls = LauncherDialogTemplate("").controls;
    // Stops the test on a different count, since the loop indexes both lists together.
    ASSERT_EQ(controls.size(), std::size(expected));
    for (std::size_t i = 0; i < controls.size(); ++i)
    {
        const DialogControl& control = controls[i];
        const ExpectedControl& want = expected[i];
        EXPECT_EQ(control.id, want.id) << i;
        EXPECT_EQ(control.kind, want.kind) << want.id;
        EXPECT_EQ(control.text, want.text) << want.id;
        EXPECT_EQ(control.x, want.x) << want.id;
        EXPECT_EQ(control.y, want.y) << want.id;
        EXPECT_EQ(control.width, want.width) << want.id;
        EXPECT_EQ(control.height, want.height) << want.id;
        EXPECT_EQ(control.style, want.style) << want.id;
        EXPECT_EQ(control.parentId, 0) << want.id;
        EXPECT_TRUE(control.toolTip.empty()) << want.id;
        EXPECT_FALSE(control.bold) << want.id;
    }
}

} // namespace
