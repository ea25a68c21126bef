/*
 * Checks how loaded interface screens turn their elements into one quad mesh, follow the mouse and
 * step through menu buttons. Small text builders produce a screen file, the fixture writes it to a
 * temporary folder and loads it, and the tests then move the mouse or call navigation. Results are
 * read from two places: the screen object itself (mesh, current element, button state) and the
 * commands a script task has collected from the dispatcher. Reading those commands consumes them,
 * so each check covers just what happened since the previous one.
 */
#include "Render/PRenderObject.h"
#include "core/ConfigSettings.h"
#include "core/PCommand.h"
#include "core/PScriptTask.h"
#include "gui/PButton.h"
#include "gui/PInterface.h"
#include "tests/support/RenderTestHost.h"
#include "tests/support/ScopedRuntime.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Strings = std::vector<std::string>;

constexpr int kKey = CPInterface::kActivationKey;

// A window line: name, x, y, w, h, u, v, du, dv and any further fields.
std::string Window(const std::string& name, const std::string& fields)
{
    return "window\n" + name + " " + fields;
}

// A 50 x 20 button at (x, y) whose three looks lie at v = 64, 84 and 104.
std::string Button(const std::string& name, int x, int y)
{
    // One button takes three lines that share its name, one for each state. The looks are 20
    // texels high and stacked without gaps: state 1 gives v = 64 + 20 * 1 = 84, so it ends at 104
    // where state 2 begins.
    std::string lines = "button";
    for (int state = 0; state < CPButton::kStateCount; ++state)
        lines += "\n" + name + " " + std::to_string(x) + "," + std::to_string(y) + ",50,20,0," +
                 std::to_string(64 + 20 * state) + ",50,20";
    return lines;
}

// Builds the whole file text. The 256 by 128 given for the texture is what expected u and v values
// are divided by, and the order of the elements is the order in which drawing, hovering and
// navigation meet them.
std::string ScreenFile(const Strings& elements)
{
    std::string text = "menu_events\nmenu.tga,256,128\nlight,off,0,0,0,0,0,0\n";
    for (const std::string& element : elements)
        text += element + "\n";
    return text;
}

// Screens read from files of a private game folder on a 1024 x 768 screen;
// the commands sent to the category "interface" are kept.
class InterfaceUpdateTest : public testing::Test
{
protected:
    InterfaceUpdateTest()
    {
        m_interfaceEvents.Begin();
        m_runtime.Dispatcher().AddToCategory("interface", &m_interfaceEvents);
    }

    // Every call overwrites the same file and loads it at once. A test can hold several screens
    // with different elements, because the earlier ones were already read.
    std::unique_ptr<CPInterface> Screen(const Strings& elements, bool active = true)
    {
        m_folder.WriteFile("Data/Interface/menu1024.int", ScreenFile(elements));
        auto screen = std::make_unique<CPInterface>();
        // An EXPECT is used because the fatal ASSERT macros return without a value and so cannot
        // stand in a function that returns a screen.
        EXPECT_EQ(screen->Load("menu", 0), S_OK);
        if (active)
            screen->SilentActivate(kKey);
        return screen;
    }

    // The interface commands sent since the last call, as "name(parameters)".
    Strings Events()
    {
        Strings seen;
        // Steps through the waiting commands until none is left, so a second call with nothing in
        // between gives an empty list.
        while (m_interfaceEvents.SetNextCommand())
        {
            const CPCommand* command = m_interfaceEvents.GetCurrentCommand();
            std::string parameters;
            // A comma is put in front of a parameter once some text has been gathered: 0.50 and
            // 0.50 become "0.50,0.50".
            for (const std::string& parameter : command->GetParams())
                parameters += (parameters.empty() ? "" : ",") + parameter;
            seen.push_back(command->GetName() + "(" + parameters + ")");
        }
        return seen;
    }

    // The cast gives null when the named element is not a button. The tests dereference the result
    // directly, so they must pass the name of a button.
    static CPButton* ButtonOf(const CPInterface& screen, const std::string& name)
    {
        return dynamic_cast<CPButton*>(screen.FindElement(name));
    }

    static std::string Current(const CPInterface& screen)
    {
        const CPWindow* current = screen.GetCurrentElement();
        return current != nullptr ? current->GetName() : "<none>";
    }

    // Members are destroyed in reverse order, and screens held by a test body or a derived fixture
    // go before all of them. The folder, runtime and render host therefore outlive every screen.
    TempFolder m_folder;
    ScopedRuntime m_runtime;
    CPScriptTask m_interfaceEvents;
    // This size is the divisor behind the expected mouse fractions, for instance 100 / 1024
    // printed as 0.10.
    RenderTestHost m_host{1024, 768};
};

struct Corner
{
    float x, y, u, v;
};

// Quad n occupies vertices 4n to 4n + 3, with corners running top left, top right, bottom right,
// bottom left. The size check comes first because a failed ASSERT leaves this helper before it
// could index past the end; the calling test still goes on.
void ExpectQuad(const std::vector<CPRenderVertex>& vertices, std::size_t quad,
                const Corner (&corners)[4])
{
    ASSERT_GE(vertices.size(), 4 * quad + 4);
    for (std::size_t i = 0; i < 4; ++i)
    {
        const CPRenderVertex& vertex = vertices[4 * quad + i];
        EXPECT_FLOAT_EQ(vertex.position.x, corners[i].x) << "quad " << quad << " corner " << i;
        EXPECT_FLOAT_EQ(vertex.position.y, corners[i].y) << "quad " << quad << " corner " << i;
        EXPECT_FLOAT_EQ(vertex.texture0.x, corners[i].u) << "quad " << quad << " corner " << i;
        EXPECT_FLOAT_EQ(vertex.texture0.y, corners[i].v) << "quad " << quad << " corner " << i;
    }
}

// Each quad is two triangles sharing the diagonal from its first to its third corner. The second
// quad repeats the pattern with 4 added.
const std::vector<CPRenderIndex> kTwoQuadIndices = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};

} // namespace

// The quad mesh

TEST_F(InterfaceUpdateTest, TheMeshHoldsTheVisibleElementsPlacedAtTheirPositions)
{
    // The hidden window adds no vertices, so "b" becomes quad 1. Positions are shifted by half a
    // pixel: "a" spans x from 10 - 0.5 to 10 + 30 - 0.5 = 39.5. Element "b" is 20 by 10 on screen
    // but takes 32 by 16 texels, which shows that the two sizes are independent.
    const auto screen =
        Screen({Window("a", "10,20,30,40,0,0,30,40"), Window("hidden", "300,300,8,8,0,0,8,8,false"),
                Window("b", "100,200,20,10,64,32,32,16")});
    const CPRenderObject& mesh = *screen->GetScreenMesh();

    ASSERT_EQ(mesh.GetVertices().size(), 8u);
    ExpectQuad(mesh.GetVertices(), 0,
               {{9.5f, 19.5f, 0.0f, 0.0f},
                {39.5f, 19.5f, 30.0f / 256, 0.0f},
                {39.5f, 59.5f, 30.0f / 256, 40.0f / 128},
                {9.5f, 59.5f, 0.0f, 40.0f / 128}});
    ExpectQuad(mesh.GetVertices(), 1,
               {{99.5f, 199.5f, 64.0f / 256, 32.0f / 128},
                {119.5f, 199.5f, 96.0f / 256, 32.0f / 128},
                {119.5f, 209.5f, 96.0f / 256, 48.0f / 128},
                {99.5f, 209.5f, 64.0f / 256, 48.0f / 128}});
    EXPECT_EQ(mesh.GetIndices(), kTwoQuadIndices);
    ASSERT_EQ(mesh.GetWorldVertices().size(), 8u);
    // Vertex 6 is the bottom right corner of "b": 200 + 10 - 0.5.
    EXPECT_FLOAT_EQ(mesh.GetWorldVertices()[6].position.y, 209.5f);
}

TEST_F(InterfaceUpdateTest, UpdateFollowsVisibilityButNotTheEnabledFlag)
{
    const auto screen =
        Screen({Window("a", "10,20,30,40,0,0,30,40"), Window("b", "100,200,20,10,64,32,32,16"),
                Window("c", "500,500,4,4,0,0,4,4")});
    // All three windows were in the mesh after loading. Hiding "a" and updating must shrink the
    // vertices, indices and world vertices to two quads, while the disabled "c" is still drawn.
    screen->FindElement("a")->SetVisible(false);
    screen->FindElement("c")->SetEnabled(false);
    screen->Update();

    const CPRenderObject& mesh = *screen->GetScreenMesh();
    ASSERT_EQ(mesh.GetVertices().size(), 8u);
    EXPECT_FLOAT_EQ(mesh.GetVertices()[0].position.x, 99.5f);
    EXPECT_FLOAT_EQ(mesh.GetVertices()[4].position.x, 499.5f);
    EXPECT_EQ(mesh.GetIndices(), kTwoQuadIndices);
    EXPECT_EQ(mesh.GetWorldVertices().size(), 8u);
}

TEST_F(InterfaceUpdateTest, AButtonIsDrawnWithTheQuadOfItsState)
{
    const auto screen = Screen({Button("ok", 100, 100)});
    // The screen has no cursor element, so this move leaves the button alone. HoverAt below needs
    // no cursor and reaches the button directly.
    screen->OnMouseMove(120.0f, 110.0f);
    EXPECT_EQ(ButtonOf(*screen, "ok")->GetState(), CPButton::kNormal) << "no cursor: no hover";
    EXPECT_FLOAT_EQ(screen->GetScreenMesh()->GetVertices()[0].texture0.y, 64.0f / 128);

    screen->HoverAt(120.0f, 110.0f);
    ASSERT_EQ(ButtonOf(*screen, "ok")->GetState(), CPButton::kHover);
    const std::vector<CPRenderVertex>& vertices = screen->GetScreenMesh()->GetVertices();
    ASSERT_EQ(vertices.size(), 4u);
    EXPECT_FLOAT_EQ(vertices[0].texture0.y, 84.0f / 128);
    // Vertex 2 is the bottom right corner, so it shows the end of the hover look, 84 + 20 = 104,
    // and the right edge, 100 + 50 - 0.5.
    EXPECT_FLOAT_EQ(vertices[2].texture0.y, 104.0f / 128);
    EXPECT_FLOAT_EQ(vertices[2].position.x, 149.5f);
}

// Mouse tracking

TEST_F(InterfaceUpdateTest, BroadcastSendsTheMoveAsFractionsOfTheScreen)
{
    // Fractions are rounded to two decimals: 80 / 768 = 0.104 gives 0.10. The last case lies
    // outside the screen and shows that values are not clamped, as 1536 / 768 stays 2.00.
    const struct
    {
        float x, y;
        const char* expected;
    } cases[] = {
        {512.0f, 384.0f, "mouse_move(0.50,0.50)"},   {0.0f, 0.0f, "mouse_move(0.00,0.00)"},
        {1024.0f, 768.0f, "mouse_move(1.00,1.00)"},  {100.0f, 80.0f, "mouse_move(0.10,0.10)"},
        {-51.2f, 1536.0f, "mouse_move(-0.05,2.00)"},
    };
    for (const auto& c : cases)
    {
        BroadcastMouseMove(c.x, c.y);
        EXPECT_EQ(Events(), Strings{c.expected}) << c.x << "," << c.y;
    }
}

TEST_F(InterfaceUpdateTest, AScreenWithoutSizeSendsZeroFractions)
{
    // Neither a zero nor a negative size may be used as a divisor; both axes must report 0.00
    // instead.
    g_ScreenWidth = 0;
    g_ScreenHeight = -5;
    BroadcastMouseMove(512.0f, 384.0f);
    EXPECT_EQ(Events(), Strings{"mouse_move(0.00,0.00)"});
}

TEST_F(InterfaceUpdateTest, BroadcastGivesThePointToEveryScreen)
{
    const auto inactive = Screen({Window("cursor", "0,0,16,16,0,0,16,16")}, false);
    const auto active =
        Screen({Window("cursor", "0,0,16,16,0,0,16,16"), Window("w", "100,100,50,50,0,0,50,50")});

    BroadcastMouseMove(120.0f, 130.0f);

    // The move is sent once for both screens and ahead of any hover command. The extra parentheses
    // keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(Events(), (Strings{"mouse_move(0.12,0.17)", "mouse_window_over(w)"}));
    for (const CPInterface* screen : {inactive.get(), active.get()})
    {
        EXPECT_EQ(screen->GetMouseX(), 120.0f);
        EXPECT_EQ(screen->GetMouseY(), 130.0f);
    }
    EXPECT_EQ(inactive->GetCursorObject()->GetPosition(), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(active->GetCursorObject()->GetPosition(), D3DXVECTOR3(120.0f, 130.0f, 0.0f));
}

TEST_F(InterfaceUpdateTest, WithoutACursorOrWhileInactiveOnlyThePositionIsKept)
{
    // Window "w" covers the point (40, 50) on both screens, so a hover command would show up if
    // either of them did more than store the position.
    const auto noCursor = Screen({Window("w", "0,0,500,500,0,0,50,50")});
    const auto inactive = Screen(
        {Window("cursor", "0,0,16,16,0,0,16,16"), Window("w", "0,0,500,500,0,0,50,50")}, false);

    for (CPInterface* screen : {noCursor.get(), inactive.get()})
    {
        screen->OnMouseMove(40.0f, 50.0f);
        EXPECT_EQ(screen->GetMouseX(), 40.0f);
        EXPECT_EQ(screen->GetMouseY(), 50.0f);
        EXPECT_EQ(screen->GetCurrentElement(), nullptr);
    }
    EXPECT_EQ(inactive->GetCursorObject()->GetPosition(), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(Events(), Strings{});
}

TEST_F(InterfaceUpdateTest, TheCursorFollowsTheMouseWithItsWorldMatrix)
{
    const auto screen = Screen({Window("cursor", "0,0,16,16,0,0,16,16")});
    screen->OnMouseMove(300.0f, 200.0f);
    const CPGameObject& cursor = *screen->GetCursorObject();
    EXPECT_EQ(cursor.GetPosition(), D3DXVECTOR3(300.0f, 200.0f, 0.0f));
    // The matrix must already be rebuilt when the move returns, without a separate update.
    // Elements _41 and _42 hold the x and y translation.
    EXPECT_FALSE(cursor.AreTransformsDirty());
    EXPECT_FLOAT_EQ(cursor.GetWorldMatrix()._41, 300.0f);
    EXPECT_FLOAT_EQ(cursor.GetWorldMatrix()._42, 200.0f);
}

TEST_F(InterfaceUpdateTest, HoveringAWindowSendsOverOnEveryMoveAndOutOnLeaving)
{
    const auto screen =
        Screen({Window("cursor", "0,0,16,16,0,0,16,16"), Window("w", "100,100,50,50,0,0,50,50")});

    // The cursor element is listed first and moves to the mouse point, yet no command names it: it
    // is not itself a hover target. The fourth move starts and ends over nothing, so "out" is sent
    // only once.
    screen->OnMouseMove(120.0f, 120.0f);
    screen->OnMouseMove(121.0f, 121.0f);
    EXPECT_EQ(Current(*screen), "w");
    screen->OnMouseMove(10.0f, 10.0f);
    screen->OnMouseMove(11.0f, 11.0f);

    EXPECT_EQ(Events(),
              (Strings{"mouse_window_over(w)", "mouse_window_over(w)", "mouse_window_out(w)"}));
    EXPECT_EQ(Current(*screen), "<none>");
}

TEST_F(InterfaceUpdateTest, HoveringAButtonChangesItsLookAndRebuildsTheMesh)
{
    const auto screen = Screen({Window("cursor", "0,0,16,16,0,0,16,16"), Button("ok", 100, 100)});

    // No Update call follows the move. The new v coordinate shows that the change of state has
    // rebuilt the mesh by itself.
    screen->OnMouseMove(120.0f, 110.0f);
    EXPECT_EQ(ButtonOf(*screen, "ok")->GetState(), CPButton::kHover);
    EXPECT_FLOAT_EQ(screen->GetScreenMesh()->GetVertices()[0].texture0.y, 84.0f / 128);

    screen->OnMouseMove(10.0f, 10.0f);
    EXPECT_EQ(ButtonOf(*screen, "ok")->GetState(), CPButton::kNormal);
    EXPECT_FLOAT_EQ(screen->GetScreenMesh()->GetVertices()[0].texture0.y, 64.0f / 128);
    EXPECT_EQ(Events(), (Strings{"mouse_button_over(ok)", "mouse_button_out(ok)"}));
}

TEST_F(InterfaceUpdateTest, TheFirstUsableElementInDrawOrderIsHovered)
{
    // All four windows cover the point. "hidden" and "off" are passed over, and the search ends at
    // "under", so "last" gets no command although it is drawn later.
    const auto screen =
        Screen({Window("cursor", "0,0,16,16,0,0,16,16"),
                Window("hidden", "0,0,500,500,0,0,8,8,false"), Window("off", "0,0,500,500,0,0,8,8"),
                Window("under", "0,0,500,500,0,0,8,8"), Window("last", "0,0,500,500,0,0,8,8")});
    screen->FindElement("off")->SetEnabled(false);

    screen->OnMouseMove(50.0f, 50.0f);

    EXPECT_EQ(Events(), Strings{"mouse_window_over(under)"});
    EXPECT_EQ(Current(*screen), "under");
}

TEST_F(InterfaceUpdateTest, MovingFromOneElementToAnotherLeavesTheFirst)
{
    const auto screen = Screen({Window("cursor", "0,0,16,16,0,0,16,16"),
                                Window("w", "100,100,50,50,0,0,50,50"), Button("ok", 300, 100)});

    screen->OnMouseMove(120.0f, 120.0f);
    screen->OnMouseMove(320.0f, 110.0f);
    screen->OnMouseMove(130.0f, 130.0f);

    // The element being left reports "out" before the new one reports "over", in both directions.
    EXPECT_EQ(Events(),
              (Strings{"mouse_window_over(w)", "mouse_window_out(w)", "mouse_button_over(ok)",
                       "mouse_button_out(ok)", "mouse_window_over(w)"}));
    EXPECT_EQ(Current(*screen), "w");
}

TEST_F(InterfaceUpdateTest, HoverAtKeepsOnlyElementsWhoseLookChanges)
{
    // An inactive screen still answers HoverAt. The plain window gets its "over" command but does
    // not become current, so no "out" follows when the hover moves on to the button.
    const auto screen =
        Screen({Window("w", "100,100,50,50,0,0,50,50"), Button("ok", 300, 100)}, false);

    screen->HoverAt(120.0f, 120.0f);
    EXPECT_EQ(Current(*screen), "<none>");
    screen->HoverAt(320.0f, 110.0f);
    EXPECT_EQ(Current(*screen), "ok");
    screen->HoverAt(120.0f, 120.0f);
    EXPECT_EQ(Current(*screen), "<none>");

    EXPECT_EQ(Events(), (Strings{"mouse_window_over(w)", "mouse_button_over(ok)",
                                 "mouse_button_out(ok)", "mouse_window_over(w)"}));
    EXPECT_EQ(screen->GetMouseX(), 0.0f) << "hovering does not move the mouse";
}

// Menu navigation

class MenuTest : public InterfaceUpdateTest
{
protected:
    // The base fixture is complete by the time this initializer runs, so Screen can be called
    // here. "plain" comes first to show that navigation skips windows, and the buttons are far
    // enough apart for a hover point to hit just one.
    MenuTest()
        : m_screen(Screen({Window("plain", "600,600,20,20,0,0,20,20"), Button("b1", 100, 100),
                           Button("b2", 100, 200), Button("b3", 100, 300)}))
    {
    }

    std::string Next()
    {
        m_screen->SelectNextButton();
        return Current(*m_screen);
    }
    std::string Previous()
    {
        m_screen->SelectPreviousButton();
        return Current(*m_screen);
    }
    CPButton& ButtonNamed(const std::string& name) { return *ButtonOf(*m_screen, name); }

    std::unique_ptr<CPInterface> m_screen;
};

TEST_F(MenuTest, RightGoesThroughTheButtonsAndWraps)
{
    EXPECT_EQ(Next(), "b1");
    EXPECT_EQ(Next(), "b2");
    EXPECT_EQ(Next(), "b3");
    EXPECT_EQ(Next(), "b1");
    // After the wrap only the newly selected button keeps the hover look; the one left behind is
    // back to normal.
    EXPECT_EQ(ButtonNamed("b1").GetState(), CPButton::kHover);
    EXPECT_EQ(ButtonNamed("b3").GetState(), CPButton::kNormal);
    EXPECT_EQ(Events(),
              (Strings{"mouse_button_over(b1)", "mouse_button_out(b1)", "mouse_button_over(b2)",
                       "mouse_button_out(b2)", "mouse_button_over(b3)", "mouse_button_out(b3)",
                       "mouse_button_over(b1)"}));
}

TEST_F(MenuTest, LeftStartsAtTheLastButtonAndWrapsBackward)
{
    // Nothing is current at the start, so going backward begins at the end of the list rather than
    // at "b1".
    EXPECT_EQ(Previous(), "b3");
    EXPECT_EQ(Previous(), "b2");
    EXPECT_EQ(Previous(), "b1");
    EXPECT_EQ(Previous(), "b3");
}

TEST_F(MenuTest, DisabledAndHiddenButtonsAreSkipped)
{
    ButtonNamed("b2").SetEnabled(false);
    EXPECT_EQ(Next(), "b1");
    EXPECT_EQ(Next(), "b3");
    EXPECT_EQ(Previous(), "b1");

    // "b1" is current here. Going back wraps past the hidden "b3" to "b2", and going forward from
    // "b2" passes "b3" again and wraps to "b1".
    ButtonNamed("b2").SetEnabled(true);
    ButtonNamed("b3").SetVisible(false);
    EXPECT_EQ(Previous(), "b2");
    EXPECT_EQ(Next(), "b1");
}

TEST_F(MenuTest, WithNoUsableButtonNothingHappens)
{
    for (const char* name : {"b1", "b2", "b3"})
        ButtonNamed(name).SetEnabled(false);
    // SetCurrentElement accepts a disabled button and sends no command, as the empty list at the
    // end confirms. Navigation then leaves the current element as it is, whether that is "b2" or
    // null.
    m_screen->SetCurrentElement(m_screen->FindElement("b2"));

    EXPECT_EQ(Next(), "b2");
    EXPECT_EQ(Previous(), "b2");
    m_screen->SetCurrentElement(nullptr);
    EXPECT_EQ(Next(), "<none>");
    EXPECT_EQ(Previous(), "<none>");
    EXPECT_EQ(Events(), Strings{});
}

TEST_F(MenuTest, TheOnlyUsableButtonIsHoveredAgain)
{
    ButtonNamed("b1").SetEnabled(false);
    ButtonNamed("b3").SetEnabled(false);
    // The search wraps all the way round to the button it started from. That button is hovered
    // anew each time, with no "out" in between.
    EXPECT_EQ(Next(), "b2");
    EXPECT_EQ(Next(), "b2");
    EXPECT_EQ(Previous(), "b2");
    EXPECT_EQ(Events(),
              (Strings{"mouse_button_over(b2)", "mouse_button_over(b2)", "mouse_button_over(b2)"}));
}

TEST_F(MenuTest, AFocusedPlainWindowCountsAsNoCurrentButton)
{
    // A current element that is not a button gives no place to continue from, so forward starts at
    // the first button and backward at the last.
    m_screen->SetCurrentElement(m_screen->FindElement("plain"));
    EXPECT_EQ(Next(), "b1");
    m_screen->SetCurrentElement(m_screen->FindElement("plain"));
    EXPECT_EQ(Previous(), "b3");
}

TEST_F(MenuTest, NavigationNeedsAnActiveScreen)
{
    m_screen->Deactivate();
    EXPECT_EQ(Next(), "<none>");
    EXPECT_EQ(Previous(), "<none>");
    EXPECT_EQ(Events(), Strings{});
}

TEST_F(MenuTest, AllScreensNavigateTogether)
{
    // The fixture's own screen takes part as well. Each active screen keeps its own position in
    // its own list, and the inactive one selects nothing.
    const auto second = Screen({Button("c1", 400, 100), Button("c2", 400, 200)});
    const auto inactive = Screen({Button("d1", 400, 100)}, false);

    SelectNextButtonAll();
    SelectNextButtonAll();
    EXPECT_EQ(Current(*m_screen), "b2");
    EXPECT_EQ(Current(*second), "c2");
    SelectPreviousButtonAll();
    EXPECT_EQ(Current(*m_screen), "b1");
    EXPECT_EQ(Current(*second), "c1");
    EXPECT_EQ(Current(*inactive), "<none>");
}

// The first button is hovered one pixel inside its corner; a later one found
// when the first is unusable is hovered on its top edge. A window drawn over
// a button from half a pixel below its top edge shows which point was used.
TEST_F(InterfaceUpdateTest, TheFirstButtonIsHoveredInsideALaterOneOnItsTopEdge)
{
    // The covers stand first in the file, so they win wherever they overlap a button. A point one
    // pixel inside "b1" has y = 101 and falls on "cover1", which starts at 100.5; y = 200 on the
    // edge of "b2" lies above "cover2", which starts at 200.5.
    const auto screen = Screen({Window("cover1", "100,101,50,30,0,0,8,8"),
                                Window("cover2", "100,201,50,30,0,0,8,8"), Button("b1", 100, 100),
                                Button("b2", 100, 200)});

    screen->SelectNextButton();
    EXPECT_EQ(Events(), Strings{"mouse_window_over(cover1)"});
    EXPECT_EQ(ButtonOf(*screen, "b1")->GetState(), CPButton::kNormal);

    // Hovering the plain cover left no current button, so the second search starts at "b1" again,
    // finds it disabled and goes on to "b2".
    ButtonOf(*screen, "b1")->SetEnabled(false);
    screen->SelectNextButton();
    EXPECT_EQ(Events(), Strings{"mouse_button_over(b2)"});
    EXPECT_EQ(Current(*screen), "b2");
}
