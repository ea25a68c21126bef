/*
 * Loads a whole screen file for an 800 x 600 screen and follows its elements from their written
 * place to the vertices of the screen's mesh. The file is written for 1024 x 768, so stretching
 * and anchors have visible effects on the numbers. Mouse input then goes either through the screen
 * with HoverAt or straight to an element, and the tests compare the mesh and the commands
 * received. Hover events are read from the category listener, clicks from the receiver that the
 * file names in its first line.
 */
#include "Render/PRenderObject.h"
#include "core/PScriptTask.h"
#include "gui/PButton.h"
#include "gui/PInterface.h"
#include "tests/gui/ElementTestHost.h"
#include "tests/support/RenderTestHost.h"
#include "tests/support/ScopedRuntime.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using Strings = ElementTestHost::Strings;

// Written for the 1024 x 768 reference screen: a stretched bar along the top,
// a window tied to the lower right corner, a hidden window and a button tied
// to the bottom centre whose three looks differ in size.
constexpr char kScreenFile[] = "menu_events\n"
                               "menu.tga,256,128\n"
                               "light,off,0,0,0,0,0,0\n"
                               "window\n"
                               "bar 0,0,1024,96,0,0,256,16,true,stretch\n"
                               "window\n"
                               "ok 1000,740,20,20,0,0,20,20,true,rd\n"
                               "window\n"
                               "hidden 10,200,20,20,0,0,20,20,false\n"
                               "button\n"
                               "go 500,700,40,20,0,0,40,20,true,cd\n"
                               "go_hover 500,700,44,24,0,32,44,24,true,cd\n"
                               "go_pressed 500,700,36,16,0,64,36,16,true,cd\n";

// A screen file loaded on an 800 x 600 screen.
class ElementScreenTest : public testing::Test
{
protected:
    // The receiver is registered and the file written before Load, which looks up both by name.
    // EXPECT is used because ASSERT returns from the function and does not compile in a
    // constructor.
    ElementScreenTest()
    {
        m_listener.Begin();
        m_receiver.Begin();
        m_runtime.Dispatcher().AddToCategory("interface", &m_listener);
        m_runtime.Dispatcher().RegisterName("menu_events", &m_receiver);
        m_folder.WriteFile("Data/Interface/menu1024.int", kScreenFile);
        EXPECT_EQ(m_screen.Load("menu", 0), S_OK);
    }

    // The drawn quad's corner as "x,y".
    std::string MeshCorner(std::size_t quad, std::size_t corner) const
    {
        // Quads lie one after another with four vertices each, so corner 2 of quad 1 is vertex 6.
        // A mesh that is too short makes at() throw instead of reading past the end.
        const CPRenderVertex& vertex =
            m_screen.GetScreenMesh()->GetVertices().at(4 * quad + corner);
        return std::to_string(vertex.position.x) + "," + std::to_string(vertex.position.y);
    }

    // The cast to a reference throws if "go" is an element of another type than CPButton.
    CPButton& Go() const { return dynamic_cast<CPButton&>(*m_screen.FindElement("go")); }

    TempFolder m_folder;
    ScopedRuntime m_runtime;
    CPScriptTask m_listener;
    CPScriptTask m_receiver;
    // Comes before m_screen, so the screen size is in place when the constructor's body loads the
    // file.
    RenderTestHost m_host{800, 600};
    CPInterface m_screen;
};

TEST_F(ElementScreenTest, ElementsAreLaidOutForTheRealScreenAndHiddenOnesAreNotDrawn)
{
    const CPWindow* ok = m_screen.FindElement("ok");
    ASSERT_NE(ok, nullptr);
    // Tied to the right edge, x is 1000 - 0.5 - 1024 + 800 = 775.5; tied to the bottom, y is 740 -
    // 0.5 - 768 + 600 = 571.5.
    EXPECT_EQ(ok->GetX(), 775.5f);
    EXPECT_EQ(ok->GetY(), 571.5f);
    // Centred across, x is 500 - 0.5 - 512 + 400 = 387.5. The size of an anchored element is not
    // scaled.
    EXPECT_EQ(Go().GetX(), 387.5f);
    EXPECT_EQ(Go().GetY(), 531.5f);

    // Three visible elements give 12 vertices. The hidden window has no quad, so the button is
    // quad 2 although it is the fourth element.
    ASSERT_EQ(m_screen.GetScreenMesh()->GetVertices().size(), 12u);
    EXPECT_EQ(MeshCorner(0, 0), "-0.500000,-0.500000");
    // Stretching scales by 800 / 1024 = 0.78125: the width of 1024 becomes 800 and the height of
    // 96 becomes 75, each edge less half a pixel.
    EXPECT_EQ(MeshCorner(0, 2), "799.500000,74.500000");
    EXPECT_EQ(MeshCorner(1, 0), "775.500000,571.500000");
    EXPECT_EQ(MeshCorner(2, 0), "387.500000,531.500000");
    EXPECT_EQ(MeshCorner(2, 2), "427.500000,551.500000");
}

TEST_F(ElementScreenTest, HoverPressAndReleaseChangeTheDrawnLookAndReportTheButton)
{
    m_screen.HoverAt(400.0f, 540.0f);
    EXPECT_EQ(m_screen.GetCurrentElement(), &Go());
    // The hover look keeps the corner and grows from it: 387.5 + 44 and 531.5 + 24.
    EXPECT_EQ(MeshCorner(2, 2), "431.500000,555.500000");
    EXPECT_EQ(ElementTestHost::Drain(m_listener), Strings{"mouse_button_over(go)"});

    ASSERT_TRUE(Go().OnMouseDown(0, 400.0f, 540.0f));
    // OnMouseDown was called on the button and not through the screen, so Update brings the mesh
    // up to date before it is read.
    m_screen.Update();
    EXPECT_EQ(MeshCorner(2, 2), "423.500000,547.500000");
    ASSERT_TRUE(Go().OnClick(0, 400.0f, 540.0f));
    m_screen.Update();
    EXPECT_EQ(MeshCorner(2, 2), "431.500000,555.500000");
    EXPECT_EQ(ElementTestHost::Drain(m_receiver), Strings{"button(go)"});
}

TEST_F(ElementScreenTest, AClickOnAnAnchoredWindowReportsItsNameAndThePoint)
{
    const CPWindow* ok = m_screen.FindElement("ok");
    ASSERT_NE(ok, nullptr);
    // The point is inside the window, which reports it and still returns false. The second click,
    // at x 700, is left of 775.5, so the receiver gets a single command.
    EXPECT_FALSE(m_screen.FindElement("ok")->OnClick(0, 780.0f, 575.25f));
    EXPECT_FALSE(m_screen.FindElement("ok")->OnClick(0, 700.0f, 575.0f));
    EXPECT_EQ(ElementTestHost::Drain(m_receiver), Strings{"window(ok|780.00|575.25)"});
}

} // namespace
