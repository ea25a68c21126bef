/*
 * Drives a CPButton directly with mouse calls and checks which of its three looks it shows, where
 * it is hit and which commands leave it. The fixture reads the button from three text lines, for
 * the normal, hover and pressed looks, so a test body starts with a complete button at rest.
 * Commands arrive at two places in the host: hover events in the category "interface", the click
 * in the screen's receiver. Reading either list also empties it. The ButtonReadTest cases use a
 * bare CPInterface and look at what reading itself decides: visibility, state and incomplete
 * input.
 */
#include "gui/PButton.h"

#include "Render/PRenderObject.h"
#include "gui/PInterface.h"
#include "tests/gui/ElementTestHost.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using Strings = ElementTestHost::Strings;

// Normal 40 x 20 at (10.5, 20.5) from texture row 0, hover 44 x 24 from row
// 32 and pressed 36 x 16 from row 64, on a 128 x 128 texture.
constexpr char kStates[] = "start 11,21,40,20,0,0,40,20\n"
                           "start_hover 11,21,44,24,0,32,44,24\n"
                           "start_pressed 11,21,36,16,0,64,36,16\n";

// The drawn quad's width and its top texture coordinate, which tell the three
// looks apart.
std::string Look(const CPButton& button)
{
    // The quad is in the button's own coordinates, starting at 0, so the x of corner 1 is the
    // width itself. The row comes back exactly: 32 / 128 is 0.25, and 0.25 * 128 gives 32, so the
    // hover look reads "44@32".
    const CPWindow::Vertices& quad = button.GetVertices();
    return std::to_string(static_cast<int>(quad[1].position.x)) + "@" +
           std::to_string(static_cast<int>(quad[0].texture0.y * 128.0f));
}

class ButtonTest : public testing::Test
{
protected:
    // A failed ASSERT here keeps the test body from running, so no test works on a half-read
    // button. The texture size must be 128 x 128, because Look multiplies by 128 to get the row
    // back.
    void SetUp() override
    {
        ASSERT_TRUE(ElementTestHost::ReadLines(button, kStates, 128.0f, 128.0f));
    }

    // The host comes before the button: the button takes the address of the host's screen when it
    // is built, and it is destroyed before that screen.
    ElementTestHost host;
    CPButton button{&host.Screen()};
};

TEST_F(ButtonTest, DescribesItself)
{
    EXPECT_EQ(button.GetTypeName(), "CPButton");
    EXPECT_EQ(button.GetInstanceSize(), sizeof(CPButton));
    EXPECT_EQ(button.GetOwner(), &host.Screen());
}

TEST_F(ButtonTest, TakesNamePositionAndLookFromItsNormalWindow)
{
    EXPECT_EQ(button.GetName(), "start");
    // The file's 11,21 becomes 10.5,20.5, as a window lies half a pixel up and left of its written
    // position.
    EXPECT_EQ(button.GetX(), 10.5f);
    EXPECT_EQ(button.GetY(), 20.5f);
    EXPECT_TRUE(button.IsVisible());
    EXPECT_EQ(button.GetState(), CPButton::kNormal);
    EXPECT_EQ(Look(button), "40@0");
    ASSERT_NE(button.GetStateWindow(CPButton::kPressed), nullptr);
    EXPECT_EQ(button.GetStateWindow(CPButton::kPressed)->GetName(), "start_pressed");
    EXPECT_EQ(button.GetStateWindow(CPButton::kPressed)->GetOwner(), &host.Screen());
    // A state outside 0 to 2 gives null, on either side of the range.
    EXPECT_EQ(button.GetStateWindow(3), nullptr);
    EXPECT_EQ(button.GetStateWindow(-1), nullptr);
    EXPECT_EQ(button.GetIndices(), (CPWindow::Indices{0, 1, 2, 0, 2, 3}));
}

TEST_F(ButtonTest, HoverChangesTheLookAndIsReportedByName)
{
    EXPECT_TRUE(button.OnMouseOver(20.0f, 30.0f));
    EXPECT_EQ(button.GetState(), CPButton::kHover);
    EXPECT_EQ(Look(button), "44@32");
    EXPECT_TRUE(button.OnMouseOut(0.0f, 0.0f));
    EXPECT_EQ(button.GetState(), CPButton::kNormal);
    EXPECT_EQ(Look(button), "40@0");
    // Both events arrive in one read, in the order in which they were sent.
    EXPECT_EQ(host.CategoryEvents(),
              (Strings{"mouse_button_over(start)", "mouse_button_out(start)"}));
    EXPECT_EQ(host.ScreenEvents(), Strings{});
}

TEST_F(ButtonTest, PressAndReleaseOverTheButtonSendTheButtonCommand)
{
    EXPECT_TRUE(button.OnMouseDown(0, 20.0f, 30.0f));
    EXPECT_EQ(button.GetState(), CPButton::kPressed);
    EXPECT_EQ(Look(button), "36@64");
    EXPECT_TRUE(button.OnClick(0, 20.0f, 30.0f));
    EXPECT_EQ(button.GetState(), CPButton::kHover);
    // The press itself sent nothing; the one command comes from the release.
    EXPECT_EQ(host.ScreenEvents(), Strings{"button(start)"});
    EXPECT_EQ(host.CategoryEvents(), Strings{});
}

TEST_F(ButtonTest, AReleaseOffTheButtonSendsNothingAndShowsItNormal)
{
    ASSERT_TRUE(button.OnMouseDown(0, 20.0f, 30.0f));
    // The x of 200 lies beyond the right edge at 50.5. The call still returns true, so the button
    // takes the release although it sends no command.
    EXPECT_TRUE(button.OnClick(0, 200.0f, 30.0f));
    EXPECT_EQ(button.GetState(), CPButton::kNormal);
    EXPECT_EQ(host.ScreenEvents(), Strings{});
}

TEST_F(ButtonTest, OtherMouseButtonsChangeNothingAndSendNothing)
{
    ASSERT_TRUE(button.OnMouseOver(20.0f, 30.0f));
    // Empties the list of the hover event, so that the last check sees just what the button
    // presses send.
    host.CategoryEvents();
    EXPECT_FALSE(button.OnMouseDown(1, 20.0f, 30.0f));
    EXPECT_EQ(button.GetState(), CPButton::kHover);
    ASSERT_TRUE(button.OnMouseDown(0, 20.0f, 30.0f));
    EXPECT_FALSE(button.OnClick(1, 20.0f, 30.0f));
    EXPECT_FALSE(button.OnClick(2, 200.0f, 30.0f));
    EXPECT_EQ(button.GetState(), CPButton::kPressed);
    EXPECT_EQ(host.ScreenEvents(), Strings{});
    EXPECT_EQ(host.CategoryEvents(), Strings{});
}

TEST_F(ButtonTest, IsHitOverItsNormalWindowOnly)
{
    // The hover window is 44 x 24; only the normal 40 x 20 counts.
    EXPECT_TRUE(button.HitTest(50.5f, 40.5f));
    EXPECT_FALSE(button.HitTest(52.0f, 30.0f));
    ASSERT_TRUE(button.OnMouseOver(20.0f, 30.0f));
    EXPECT_FALSE(button.HitTest(52.0f, 30.0f));
    EXPECT_TRUE(button.HitTest(10.5f, 20.5f));
}

TEST_F(ButtonTest, AMovedButtonIsHitWhereItIsDrawn)
{
    // SetPosition takes the values as they are, without the half pixel that reading subtracts. The
    // far corner is then 340,220 and still counts as a hit.
    button.SetPosition(300.0f, 200.0f);
    EXPECT_TRUE(button.HitTest(310.0f, 210.0f));
    EXPECT_TRUE(button.HitTest(340.0f, 220.0f));
    EXPECT_FALSE(button.HitTest(20.0f, 30.0f));
    // No press came before this release, yet the command is sent: a release over the button is
    // enough.
    EXPECT_TRUE(button.OnClick(0, 310.0f, 210.0f));
    EXPECT_EQ(host.ScreenEvents(), Strings{"button(start)"});
}

TEST_F(ButtonTest, HidingOrDisablingShowsItNormalAndKeepsItHittable)
{
    ASSERT_TRUE(button.OnMouseDown(0, 20.0f, 30.0f));
    button.SetVisible(false);
    EXPECT_EQ(button.GetState(), CPButton::kNormal);
    EXPECT_FALSE(button.IsVisible());
    // The hidden button still takes the hover, which gives SetEnabled(false) a state other than
    // normal to reset.
    ASSERT_TRUE(button.OnMouseOver(20.0f, 30.0f));
    button.SetEnabled(false);
    EXPECT_EQ(button.GetState(), CPButton::kNormal);
    EXPECT_FALSE(button.IsEnabled());
    EXPECT_TRUE(button.HitTest(20.0f, 30.0f));
    button.SetEnabled(true);
    button.SetVisible(true);
    EXPECT_TRUE(button.IsEnabled());
    EXPECT_TRUE(button.IsVisible());
}

TEST_F(ButtonTest, EnablingOrDisablingRebuildsTheScreensMesh)
{
    CPRenderObject* mesh = host.Screen().GetScreenMesh();
    ASSERT_NE(mesh, nullptr);
    for (const bool enabled : {false, true})
    {
        // Plants a single vertex that a rebuild must remove. The fixture's button was not loaded
        // by the screen, so it adds no quad and the rebuilt mesh is empty.
        mesh->SetGeometry({CPRenderVertex{}}, {0});
        button.SetEnabled(enabled);
        EXPECT_TRUE(mesh->GetVertices().empty()) << enabled;
    }
}

TEST(ButtonReadTest, AHiddenNormalWindowHidesTheButton)
{
    CPInterface screen;
    CPButton button(&screen);
    // The ninth value is the visibility. The two buttons have it set the opposite way round, which
    // shows that the first line decides and the other two do not.
    ASSERT_TRUE(ElementTestHost::ReadLines(button, "b 1,1,4,4,0,0,4,4,false\n"
                                                   "b_hover 1,1,4,4,0,0,4,4\n"
                                                   "b_pressed 1,1,4,4,0,0,4,4\n"));
    EXPECT_FALSE(button.IsVisible());

    CPButton shown(&screen);
    ASSERT_TRUE(ElementTestHost::ReadLines(shown, "b 1,1,4,4,0,0,4,4\n"
                                                  "b_hover 1,1,4,4,0,0,4,4,false\n"
                                                  "b_pressed 1,1,4,4,0,0,4,4,false\n"));
    EXPECT_TRUE(shown.IsVisible());
}

TEST(ButtonReadTest, ReadingAnotherButtonStartsItNormalAgain)
{
    CPInterface screen;
    CPButton button(&screen);
    ASSERT_TRUE(ElementTestHost::ReadLines(button, kStates));
    ASSERT_TRUE(button.OnMouseDown(0, 20.0f, 30.0f));
    ASSERT_TRUE(ElementTestHost::ReadLines(button, kStates));
    EXPECT_EQ(button.GetState(), CPButton::kNormal);
}

TEST(ButtonReadTest, AButtonCutShortIsReportedAndDrawsAnEmptyPressedLook)
{
    CPInterface screen;
    CPButton button(&screen);
    // The pressed line is absent, so Read returns false, but what the first line gave, such as the
    // name, stays in place.
    EXPECT_FALSE(ElementTestHost::ReadLines(button, "b 11,21,40,20,0,0,40,20\n"
                                                    "b_hover 11,21,44,24,0,32,44,24\n"));
    EXPECT_EQ(button.GetName(), "b");
    ASSERT_TRUE(button.OnMouseDown(0, 20.0f, 30.0f));
    // Corner 2 holds the width of the quad, so 0 means that the pressed look covers nothing.
    EXPECT_EQ(button.GetVertices()[2].position.x, 0.0f);
}

TEST(ButtonReadTest, AnUnreadButtonHasNoLookAndIsNeverHit)
{
    CPInterface screen;
    CPButton button(&screen);
    EXPECT_EQ(button.GetStateWindow(CPButton::kNormal), nullptr);
    // An unread button refuses even its own origin, where a window of zero size with inclusive
    // edges would count as hit.
    EXPECT_FALSE(button.HitTest(0.0f, 0.0f));
    EXPECT_EQ(button.GetVertices()[2].position.x, 0.0f);
}

} // namespace
