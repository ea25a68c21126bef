/*
 * Checks how a dialog template turns into pixel rectangles. Small builders fill a template and its
 * controls, a DialogLayout is made from the template, and its conversions, control bounds and
 * frame are compared with tables worked out by hand. The placement and frame tests use twips,
 * where 15 units make one pixel, so that their numbers divide evenly.
 */
#include "platform/ui/DialogLayout.h"

#include <gtest/gtest.h>

namespace
{

DialogTemplate TemplateIn(TemplateUnits units, int pointSize = 8)
{
    DialogTemplate dialog;
    dialog.units = units;
    dialog.fontPointSize = pointSize;
    return dialog;
}

// The default parent id of 0 places the control directly on the dialog.
DialogControl ControlAt(int id, int x, int y, int width, int height, int parentId = 0)
{
    DialogControl control;
    control.id = id;
    control.x = x;
    control.y = y;
    control.width = width;
    control.height = height;
    control.parentId = parentId;
    return control;
}

} // namespace

TEST(DialogLayout, ConvertsDialogUnitsWithFontBaseUnitsAndTwipsAtFifteenPerPixel)
{
    struct Case
    {
        TemplateUnits units;
        int pointSize;
        int value;
        int pixelsX;
        int pixelsY;
    };
    // At 8 points a dialog unit is 1.5 pixels across and 1.625 down; at 16 points both double, so
    // 8 units give 24 and 26. Halves round away from zero: 7 units are 10.5 and give 11, -7 give
    // -11. In twips 7 / 15 rounds to 0 and 8 / 15 to 1.
    const Case cases[] = {
        {TemplateUnits::DialogUnits, 8, 443, 665, 720}, // 664.5 and 719.875 round up
        {TemplateUnits::DialogUnits, 8, 331, 497, 538},
        {TemplateUnits::DialogUnits, 8, 14, 21, 23},
        {TemplateUnits::DialogUnits, 8, 7, 11, 11},
        {TemplateUnits::DialogUnits, 8, 0, 0, 0},
        {TemplateUnits::DialogUnits, 8, -7, -11, -11},
        {TemplateUnits::DialogUnits, 16, 8, 24, 26},
        {TemplateUnits::Twips, 8, 5655, 377, 377},
        {TemplateUnits::Twips, 8, 3315, 221, 221},
        {TemplateUnits::Twips, 8, 7, 0, 0},
        {TemplateUnits::Twips, 8, 8, 1, 1},
    };
    for (const Case& c : cases)
    {
        const DialogTemplate dialog = TemplateIn(c.units, c.pointSize);
        const DialogLayout layout(dialog);
        EXPECT_EQ(layout.ToPixelsX(c.value), c.pixelsX) << c.value;
        EXPECT_EQ(layout.ToPixelsY(c.value), c.pixelsY) << c.value;
    }
}

TEST(DialogLayout, PlacesControlsInsideTheirGroupBoxes)
{
    DialogTemplate dialog = TemplateIn(TemplateUnits::Twips);
    // Parents are found by id, not by position in the list, so a child may come before its frame.
    dialog.controls = {
        ControlAt(1, 240, 360, 1575, 255, 3), // inside the frame
        ControlAt(2, 1800, 1680, 735, 255),   // on the dialog
        ControlAt(3, 240, 840, 5175, 1815),   // the frame, after its children
        ControlAt(4, 15, 15, 30, 30, 99),     // unknown parent: on the dialog
        ControlAt(5, 15, 15, 30, 30, 6),      // a loop of parents ends
        ControlAt(6, 30, 30, 30, 30, 5),
    };
    const DialogLayout layout(dialog);
    struct Case
    {
        std::size_t index;
        RECT bounds;
    };
    // The first control adds its frame's offset: (240 + 240) / 15 = 32 and (360 + 840) / 15 = 80.
    // Its size of 105 by 17 pixels then gives 137 and 97.
    const Case cases[] = {
        {0, {32, 80, 137, 97}},
        {1, {120, 112, 169, 129}},
        {2, {16, 56, 361, 177}},
        {3, {1, 1, 3, 3}},
    };
    for (const Case& c : cases)
    {
        const RECT bounds = layout.ControlBounds(dialog.controls[c.index]);
        EXPECT_EQ(bounds.left, c.bounds.left) << c.index;
        EXPECT_EQ(bounds.top, c.bounds.top) << c.index;
        EXPECT_EQ(bounds.right, c.bounds.right) << c.index;
        EXPECT_EQ(bounds.bottom, c.bounds.bottom) << c.index;
    }
    // Controls 5 and 6 name each other as parent. What matters is that the walk up the parents
    // returns at all, so the exact place is left open.
    EXPECT_GT(layout.ControlBounds(dialog.controls[4]).left, 0);
}

TEST(DialogLayout, FrameDependsOnCaptionAndBorder)
{
    struct Case
    {
        DWORD style;
        RECT frame;
    };
    // WS_CAPTION contains the WS_BORDER bit, so a layout that tested only for the border would
    // give the first case insets of 1.
    const Case cases[] = {
        {WS_POPUP | WS_CAPTION | WS_SYSMENU, {3, 22, 3, 3}},
        {WS_POPUP | WS_BORDER | DS_SETFONT, {1, 1, 1, 1}},
        {WS_POPUP, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        DialogTemplate dialog = TemplateIn(TemplateUnits::Twips);
        dialog.style = c.style;
        dialog.x = 150;
        dialog.y = 300;
        dialog.width = 1500;
        dialog.height = 750;
        const DialogLayout layout(dialog);
        const RECT frame = layout.FrameInsets();
        const RECT bounds = layout.DialogBounds();
        EXPECT_EQ(frame.left, c.frame.left);
        EXPECT_EQ(frame.top, c.frame.top);
        EXPECT_EQ(bounds.left, 10);
        EXPECT_EQ(bounds.top, 20);
        // The template's size is that of the inside, and the frame is added around it while the
        // outer corner stays at (10, 20). With a caption the right edge is 10 + 3 + 100 + 3 = 116
        // and the bottom 20 + 22 + 50 + 3 = 95.
        EXPECT_EQ(bounds.right, 10 + c.frame.left + 100 + c.frame.right);
        EXPECT_EQ(bounds.bottom, 20 + c.frame.top + 50 + c.frame.bottom);
    }
}
