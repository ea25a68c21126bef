/*
 * Checks CPWindow, the interface element that holds a name, a position, a textured quad and
 * visible and enabled flags. Tests fill a window from a layout line, or directly through
 * SetGeometry, and then read back its position, quad and flags or try points against it. The event
 * tests call the mouse handlers and compare what the test host recorded, keeping hover events for
 * the interface category apart from clicks for the screen's receiver. Layout depends on the global
 * screen size, so tests that check scaling or anchoring set it for their own duration.
 */
#include "gui/PWindow.h"

#include "gui/PInterface.h"
#include "tests/gui/ElementTestHost.h"
#include "tests/gui/ScopedScreenSize.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace
{

using Strings = ElementTestHost::Strings;

std::string TwoDecimalPair(float x, float y)
{
    // A longer text is cut to fit the buffer. Values are rounded, so 99.999 prints as 100.00.
    char text[64];
    std::snprintf(text, sizeof text, "%.2f,%.2f", static_cast<double>(x), static_cast<double>(y));
    return text;
}

// The quad's corner positions as "x,y" in vertex order.
Strings Corners(const CPWindow::Vertices& quad)
{
    Strings corners;
    for (const CPRenderVertex& vertex : quad)
    {
        // An EXPECT is used because this function returns a value, which an ASSERT does not allow.
        EXPECT_EQ(vertex.position.z, 0.0f);
        corners.push_back(TwoDecimalPair(vertex.position.x, vertex.position.y));
    }
    return corners;
}

TEST(WindowTest, ANewWindowIsUnnamedVisibleAndEnabled)
{
    CPInterface screen;
    CPWindow window(&screen);
    EXPECT_EQ(window.GetName(), "");
    EXPECT_TRUE(window.IsVisible());
    EXPECT_TRUE(window.IsEnabled());
    EXPECT_EQ(window.GetOwner(), &screen);
    EXPECT_EQ(window.GetTypeName(), "CPWindow");
    // The size is that of the whole class, so a derived type has to report its own.
    EXPECT_EQ(window.GetInstanceSize(), sizeof(CPWindow));
}

TEST(WindowTest, ALineOfEightNumbersGivesAVisibleQuadAtTheReferencePosition)
{
    ScopedScreenSize screenSize(800, 600);
    CPInterface screen;
    CPWindow window(&screen);
    // After the name come x, y, width, height and then the texture rectangle as u, v, width and
    // height.
    ASSERT_TRUE(ElementTestHost::ReadLines(window, "ok 100,50,64,32,32,16,64,32\n"));

    EXPECT_EQ(window.GetName(), "ok");
    // Positions are stored half a pixel less than the line gives, while the quad's corners are
    // relative to the window and start at 0.
    EXPECT_EQ(window.GetX(), 99.5f);
    EXPECT_EQ(window.GetY(), 49.5f);
    EXPECT_TRUE(window.IsVisible());
    const CPWindow::Vertices& quad = window.GetVertices();
    EXPECT_EQ(Corners(quad), (Strings{"0.00,0.00", "64.00,0.00", "64.00,32.00", "0.00,32.00"}));
    // Texture 256 x 128: u 32 / 256, v 16 / 128, plus 64 / 256 and 32 / 128.
    const float u[4] = {0.125f, 0.375f, 0.375f, 0.125f};
    const float v[4] = {0.125f, 0.125f, 0.375f, 0.375f};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(quad[i].texture0.x, u[i]) << i;
        EXPECT_EQ(quad[i].texture0.y, v[i]) << i;
    }
    EXPECT_EQ(window.GetIndices(), (CPWindow::Indices{0, 1, 2, 0, 2, 3}));
}

struct LayoutCase
{
    std::int32_t width;
    std::int32_t height;
    const char* line;
    float x;
    float y;
    float quadWidth;
    float quadHeight;
    bool visible;
};

// Only the exact word "false" hides a window; "FALSE", "yes" and an empty field show it. An empty
// visible field still counts as a field, so the anchor after it applies. In the row with "32
// false,rd" the space does not separate fields, so "rd" lands in the visible field and nothing is
// anchored. Stretching scales the size but not the position: 512 * 1920 / 1024 = 960, while x
// stays 10 - 0.5.
constexpr LayoutCase kLayoutCases[] = {
    {1024, 768, "a 100,50,64,32,0,0,64,32,true,center", 99.5f, 49.5f, 64.0f, 32.0f, true},
    {800, 600, "a 100,50,64,32,0,0,64,32,true,center", -12.5f, -34.5f, 64.0f, 32.0f, true},
    {800, 600, "a 100,50,64,32,0,0,64,32,true,rd", -124.5f, -118.5f, 64.0f, 32.0f, true},
    {1280, 1024, "a 100,50,64,32,0,0,64,32,yes,ru", 355.5f, 49.5f, 64.0f, 32.0f, true},
    {1280, 1024, "a 100,50,64,32,0,0,64,32,false,ld", 99.5f, 305.5f, 64.0f, 32.0f, false},
    {1921, 1081, "a 100,50,64,32,0,0,64,32,true,cd", 548.0f, 362.5f, 64.0f, 32.0f, true},
    {1921, 1081, "a 100,50,64,32,0,0,64,32,true,cu", 548.0f, 49.5f, 64.0f, 32.0f, true},
    {640, 480, "a 100,50,64,32,0,0,64,32,FALSE,Center", 99.5f, 49.5f, 64.0f, 32.0f, true},
    {640, 480, "a 100,50,64,32,0,0,64,32,false", 99.5f, 49.5f, 64.0f, 32.0f, false},
    {640, 480, "a 100,50,64,32,0,0,64,32,,rd", -284.5f, -238.5f, 64.0f, 32.0f, true},
    {640, 480, "a 100,50,64,32,0,0,64,32 false,rd", 99.5f, 49.5f, 64.0f, 32.0f, true},
    {1024, 768, "bg 0,0,1024,768,0,0,64,64,true,stretch", -0.5f, -0.5f, 1024.0f, 768.0f, true},
    {800, 600, "bg 0,0,1024,768,0,0,64,64,true,stretch", -0.5f, -0.5f, 800.0f, 600.0f, true},
    {1920, 1080, "bg 10,20,512,384,0,0,64,64,true,stretch", 9.5f, 19.5f, 960.0f, 540.0f, true},
};

class WindowLayoutCases : public testing::TestWithParam<LayoutCase>
{
};

TEST_P(WindowLayoutCases, PlacesAndSizesTheQuadForTheScreen)
{
    const LayoutCase& c = GetParam();
    ScopedScreenSize screenSize(c.width, c.height);
    CPInterface screen;
    CPWindow window(&screen);
    ASSERT_TRUE(ElementTestHost::ReadLines(window, c.line));
    EXPECT_EQ(window.GetX(), c.x);
    EXPECT_EQ(window.GetY(), c.y);
    // Vertex 2 is the bottom-right corner, and as the quad starts at 0 its position is the quad's
    // size.
    EXPECT_FLOAT_EQ(window.GetVertices()[2].position.x, c.quadWidth);
    EXPECT_FLOAT_EQ(window.GetVertices()[2].position.y, c.quadHeight);
    EXPECT_EQ(window.IsVisible(), c.visible);
}

INSTANTIATE_TEST_SUITE_P(ScreenSizes, WindowLayoutCases, testing::ValuesIn(kLayoutCases),
                         [](const testing::TestParamInfo<LayoutCase>& info)
                         { return "Case" + std::to_string(info.index); });

TEST(WindowTest, StretchKeepsTheStretchedSizeAndHitsOverIt)
{
    ScopedScreenSize screenSize(800, 600);
    CPInterface screen;
    CPWindow window(&screen);
    ASSERT_TRUE(ElementTestHost::ReadLines(window, "bg 0,0,1024,768,0,0,64,64,true,stretch"));
    EXPECT_FLOAT_EQ(window.GetStretchedWidth(), 800.0f);
    EXPECT_FLOAT_EQ(window.GetStretchedHeight(), 600.0f);
    // The window reaches from -0.5 to 799.5 across. A test against the unstretched width of 1024
    // would wrongly accept x 801.
    EXPECT_TRUE(window.HitTest(799.0f, 599.0f));
    EXPECT_FALSE(window.HitTest(801.0f, 300.0f));
}

TEST(WindowTest, AVisibleFieldOtherThanFalseLeavesAHiddenWindowShown)
{
    CPInterface screen;
    CPWindow window(&screen);
    window.SetVisible(false);
    ASSERT_TRUE(ElementTestHost::ReadLines(window, "a 1,2,3,4,5,6,7,8"));
    EXPECT_FALSE(window.IsVisible()) << "an absent field leaves the flag as it was";
    // Even "0" shows the window, because it is not the word "false".
    ASSERT_TRUE(ElementTestHost::ReadLines(window, "a 1,2,3,4,5,6,7,8,0"));
    EXPECT_TRUE(window.IsVisible());
}

TEST(WindowTest, MissingAndMalformedFieldsReadAsZero)
{
    CPInterface screen;
    CPWindow window(&screen);
    // A word that is no number, an empty field, nan, inf and fields that are absent all become 0;
    // the half-pixel shift then gives -0.5.
    ASSERT_TRUE(ElementTestHost::ReadLines(window, "lonely x,,nan,inf"));
    EXPECT_EQ(window.GetName(), "lonely");
    EXPECT_EQ(window.GetX(), -0.5f);
    EXPECT_EQ(window.GetY(), -0.5f);
    for (const CPRenderVertex& vertex : window.GetVertices())
    {
        EXPECT_EQ(vertex.position.x, 0.0f);
        EXPECT_EQ(vertex.position.y, 0.0f);
        EXPECT_EQ(vertex.texture0.x, 0.0f);
        EXPECT_EQ(vertex.texture0.y, 0.0f);
    }
}

TEST(WindowTest, ATextureWithoutASizeGivesZeroTextureCoordinates)
{
    CPInterface screen;
    CPWindow window(&screen);
    // The last two arguments are the texture's width and height. A size of zero or less must not
    // be divided by, so the coordinates become 0 while the quad keeps its 30 pixels.
    ASSERT_TRUE(ElementTestHost::ReadLines(window, "a 1,2,30,40,5,6,7,8", 0.0f, -16.0f));
    for (const CPRenderVertex& vertex : window.GetVertices())
    {
        EXPECT_EQ(vertex.texture0.x, 0.0f);
        EXPECT_EQ(vertex.texture0.y, 0.0f);
    }
    EXPECT_EQ(window.GetVertices()[2].position.x, 30.0f);
}

TEST(WindowTest, ReadingPastTheLastLineReportsFailureAndLeavesAnEmptyQuad)
{
    CPInterface screen;
    CPWindow window(&screen);
    // Comment lines are skipped, so there is no line left to read.
    EXPECT_FALSE(ElementTestHost::ReadLines(window, "// only a comment\n"));
    EXPECT_EQ(window.GetName(), "");
    EXPECT_EQ(Corners(window.GetVertices()),
              (Strings{"0.00,0.00", "0.00,0.00", "0.00,0.00", "0.00,0.00"}));
}

TEST(WindowTest, SetGeometryPlacesTheQuadWithoutAnchorsAndShowsTheWindow)
{
    // A screen other than 1024 x 768 makes a wrongly applied anchor or stretch show up in the
    // numbers below.
    ScopedScreenSize screenSize(800, 600);
    CPInterface screen;
    CPWindow window(&screen);
    window.SetVisible(false);
    CPWindowGeometry geometry;
    geometry.name = "flare";
    geometry.textureWidth = 64.0f;
    geometry.textureHeight = 32.0f;
    geometry.x = 10.0f;
    geometry.y = 20.0f;
    geometry.w = 16.0f;
    geometry.h = 8.0f;
    geometry.u = 16.0f;
    geometry.v = 8.0f;
    geometry.du = 32.0f;
    geometry.dv = 16.0f;
    window.SetGeometry(geometry);

    EXPECT_EQ(window.GetName(), "flare");
    EXPECT_EQ(window.GetX(), 9.5f);
    EXPECT_EQ(window.GetY(), 19.5f);
    EXPECT_TRUE(window.IsVisible());
    const CPWindow::Vertices& quad = window.GetVertices();
    EXPECT_EQ(Corners(quad), (Strings{"0.00,0.00", "16.00,0.00", "16.00,8.00", "0.00,8.00"}));
    // Pixels are divided by the texture size: 16 / 64 and 8 / 32 at the start, (16 + 32) / 64 and
    // (8 + 16) / 32 at the far corner.
    EXPECT_EQ(quad[0].texture0, D3DXVECTOR2(0.25f, 0.25f));
    EXPECT_EQ(quad[2].texture0, D3DXVECTOR2(0.75f, 0.75f));
}

struct HitCase
{
    float px;
    float py;
    bool hit;
};

// The window "a 11,21,30,40,...": x 10.5, y 20.5, quad 30 x 40.
constexpr HitCase kHitCases[] = {
    {10.5f, 20.5f, true},  {40.5f, 60.5f, true},  {40.5f, 20.5f, true},
    {10.5f, 60.5f, true},  {25.0f, 40.0f, true},  {10.4f, 40.0f, false},
    {40.6f, 40.0f, false}, {25.0f, 20.4f, false}, {25.0f, 60.6f, false},
};

class WindowHitCases : public testing::TestWithParam<HitCase>
{
};

TEST_P(WindowHitCases, HitsTheQuadWithItsEdges)
{
    const HitCase& c = GetParam();
    CPInterface screen;
    CPWindow window(&screen);
    ASSERT_TRUE(ElementTestHost::ReadLines(window, "a 11,21,30,40,0,0,1,1"));
    EXPECT_EQ(window.HitTest(c.px, c.py), c.hit);
}

INSTANTIATE_TEST_SUITE_P(Points, WindowHitCases, testing::ValuesIn(kHitCases),
                         [](const testing::TestParamInfo<HitCase>& info)
                         { return "Case" + std::to_string(info.index); });

TEST(WindowTest, AHiddenOrDisabledWindowIsStillHit)
{
    CPInterface screen;
    CPWindow window(&screen);
    ASSERT_TRUE(ElementTestHost::ReadLines(window, "a 11,21,30,40,0,0,1,1"));
    window.SetVisible(false);
    window.SetEnabled(false);
    EXPECT_FALSE(window.IsVisible());
    EXPECT_FALSE(window.IsEnabled());
    // HitTest looks at geometry alone, so a caller that wants to pass over hidden or disabled
    // windows has to check the flags itself.
    EXPECT_TRUE(window.HitTest(20.0f, 30.0f));
}

TEST(WindowTest, HoverIsReportedToTheInterfaceCategoryByName)
{
    ElementTestHost host;
    CPWindow window(&host.Screen());
    ASSERT_TRUE(ElementTestHost::ReadLines(window, "panel 11,21,30,40,0,0,1,1"));
    // Handlers return false even when they send an event, so the result does not tell whether
    // anything was reported.
    EXPECT_FALSE(window.OnMouseOver(20.0f, 30.0f));
    EXPECT_FALSE(window.OnMouseOver(21.0f, 30.0f));
    EXPECT_FALSE(window.OnMouseOut(500.0f, 500.0f));
    // Each move over the window is reported again, not just the first. Leaving is reported without
    // checking the point, which here is far outside.
    EXPECT_EQ(host.CategoryEvents(),
              (Strings{"mouse_window_over(panel)", "mouse_window_over(panel)",
                       "mouse_window_out(panel)"}));
    EXPECT_EQ(host.ScreenEvents(), Strings{});
}

TEST(WindowTest, AClickOnTheWindowGoesToTheScreensReceiverWithThePoint)
{
    ElementTestHost host;
    CPWindow window(&host.Screen());
    // With the half-pixel shift the window covers 0.5 to 100.5 on both axes, so the click at x 0.5
    // is exactly on its edge.
    ASSERT_TRUE(ElementTestHost::ReadLines(window, "ok 1,1,100,100,0,0,1,1"));
    EXPECT_FALSE(window.OnMouseDown(0, 10.0f, 20.5f));
    EXPECT_FALSE(window.OnClick(0, 10.0f, 20.5f));
    EXPECT_FALSE(window.OnClick(1, 0.5f, 99.999f));
    EXPECT_FALSE(window.OnClick(0, 200.0f, 20.0f));
    // Two of the four calls send something: pressing alone does not, and neither does a click
    // outside. The first argument, 0 or 1, makes no difference to the event.
    EXPECT_EQ(host.ScreenEvents(), (Strings{"window(ok|10.00|20.50)", "window(ok|0.50|100.00)"}));
    EXPECT_EQ(host.CategoryEvents(), Strings{});
}

TEST(WindowTest, AClickAfterTheScreenEndedSendsNothing)
{
    ElementTestHost host;
    auto screen = std::make_unique<CPInterface>();
    // Both screens share the host's receiver, so an event sent after the reset would be recorded
    // and fail the test.
    screen->SetReceiver(host.Screen().GetReceiver());
    CPWindow window(screen.get());
    ASSERT_TRUE(ElementTestHost::ReadLines(window, "ok 1,1,100,100,0,0,1,1"));
    screen.reset();
    // The window does not keep its screen alive; its owner reads as null once the screen is gone,
    // and the click handler has to cope with that.
    EXPECT_EQ(window.GetOwner(), nullptr);
    EXPECT_FALSE(window.OnClick(0, 10.0f, 10.0f));
    EXPECT_EQ(host.ScreenEvents(), Strings{});
}

TEST(WindowTest, AClickWithoutADispatcherIsHarmless)
{
    // No test host is created here, so the handlers run without anyone to take their events and
    // must simply return false.
    CPInterface screen;
    CPWindow window(&screen);
    ASSERT_TRUE(ElementTestHost::ReadLines(window, "ok 1,1,100,100,0,0,1,1"));
    EXPECT_FALSE(window.OnClick(0, 10.0f, 10.0f));
    EXPECT_FALSE(window.OnMouseOver(10.0f, 10.0f));
}

} // namespace
