// A menu run by a Lua script as a game runs one: the script makes and
// activates a screen from its screen file and reads the events its task is
// sent, while the test host moves and clicks the mouse, runs the frames and
// draws them on the device stand-in.

#include "Render/PBaseCamera.h"
#include "Render/PRenderObject.h"
#include "career/PGameState.h"
#include "core/Globals.h"
#include "core/PScriptTask.h"
#include "gui/PFont.h"
#include "gui/PInterface.h"
#include "gui/PTextManager.h"
#include "tests/support/RenderTestHost.h"
#include "tests/support/ScreenInput.h"
#include "tests/support/ScriptRunner.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Texts = std::vector<std::string>;

// Three buttons down the centre, a window in the lower right corner, an edit
// box and a title; positions for the 1024 x 768 reference screen.
constexpr const char* kMenuFile = "menu_events\n"
                                  "menu.tga,512,512\n"
                                  "light,off,0,0,0,0,0,0\n"
                                  "window\n"
                                  "cursor 0,0,16,16,0,0,16,16\n"
                                  "button\n"
                                  "play 412,300,200,40,0,0,200,40,true,center\n"
                                  "play 412,300,200,40,0,40,200,40,true,center\n"
                                  "play 412,300,200,40,0,80,200,40,true,center\n"
                                  "button\n"
                                  "options 412,360,200,40,0,0,200,40,true,center\n"
                                  "options 412,360,200,40,0,40,200,40,true,center\n"
                                  "options 412,360,200,40,0,80,200,40,true,center\n"
                                  "button\n"
                                  "quit 412,420,200,40,0,0,200,40,true,center\n"
                                  "quit 412,420,200,40,0,40,200,40,true,center\n"
                                  "quit 412,420,200,40,0,80,200,40,true,center\n"
                                  "window\n"
                                  "corner 964,718,60,50,0,200,60,50,true,rd\n"
                                  "textedit\n"
                                  "name 312,500,f,4,center\n"
                                  "text\n"
                                  "title f,412,100,title_key,cu\n";

constexpr const char* kMenuScript = R"(
events = {}
function menu(task)
    while SetNextCommand(task) do
        events[#events + 1] = GetCurrentCommand(task) .. ' ' ..
                              table.concat({GetCurrentParams(task)}, ',')
    end
end
screen = CreateInterface('menu', 1)
ActivateInterface(screen)
)";

// Every byte 10 pixels wide, its glyph's left u the byte over 256.
CPFont* EvenFont()
{
    auto* font = new CPFont;
    for (int code = 0; code < CPFont::kGlyphCount; ++code)
    {
        const float u = static_cast<float>(code) / 256.0f;
        font->SetGlyph(static_cast<unsigned char>(code), CPGlyph{u, 0.0f, u + 1.0f / 256.0f, 1.0f});
        font->SetWidth(static_cast<unsigned char>(code), 10.0f);
    }
    font->SetLineHeight(16.0f);
    return font;
}

// The place the reference anchors give a point at the real screen size.
float Anchored(float value, float reference, float real, char tie)
{
    if (tie == 'c')
        return value - reference / 2.0f + real / 2.0f;
    if (tie == 'e')
        return value - reference + real;
    return value;
}

// The host of one menu run at a screen size: game folder, renderer with a
// view to draw through, script runner, fonts and game state.
class MenuHost
{
public:
    MenuHost(int width, int height) : m_host(width, height)
    {
        m_folder.WriteFile("Data/Interface/menu1024.int", kMenuFile);
        m_texts.AddFont("f", EvenFont());
        m_state.SetInfoText("title_key", "TITLE");
        g_TextManager = &m_texts;
        g_GameState = &m_state;
        m_host.Render().SetViewCamera(40, m_camera.get());
        m_recorder = &m_host.RecordDraws();
        CPScriptTask& task = m_runner.AddScriptTask("menu");
        m_runner.Dispatcher().RegisterName("menu_events", &task);
        m_runner.Dispatcher().AddToCategory("interface", &task);
    }
    ~MenuHost()
    {
        g_TextManager = nullptr;
        g_GameState = nullptr;
    }

    void Run(const std::string& code) { ASSERT_TRUE(m_runner.Run(code)) << m_runner.Error(); }
    // One frame: the frame loop (the script's handler reads its events), then
    // the frame draw with the active screens.
    void Frame()
    {
        m_recorder->DropRecords();
        ASSERT_TRUE(m_runner.StepFrames(1)) << m_runner.Error();
        m_host.DrawFrame();
    }
    // The events the script read since the last call.
    Texts Events()
    {
        Frame();
        Texts events = m_runner.GlobalList("events");
        Run("events = {}");
        return events;
    }
    CPInterface& Screen() { return *static_cast<CPInterface*>(m_runner.Global<void*>("screen")); }
    // The vertices of the frame's draw of `count` vertices.
    std::vector<CPRenderVertex> DrawnVertices(std::size_t count) const
    {
        for (const D3DDrawRecord& draw : m_recorder->Draws())
        {
            if (draw.vertices.size() != count * sizeof(CPRenderVertex))
                continue;
            std::vector<CPRenderVertex> vertices(count);
            std::memcpy(vertices.data(), draw.vertices.data(), draw.vertices.size());
            return vertices;
        }
        return {};
    }

    ScriptRunner& Runner() { return m_runner; }
    ScreenInput& Input() { return m_input; }

private:
    TempFolder m_folder;
    // Ended after the renderer, whose view slot holds it.
    std::unique_ptr<CPBaseCamera> m_camera = std::make_unique<CPBaseCamera>();
    RenderTestHost m_host;
    D3DDrawRecorder* m_recorder = nullptr;
    ScriptRunner m_runner;
    ScreenInput m_input;
    CPTextManager m_texts;
    CPGameState m_state;
};

} // namespace

TEST(MenuScriptTest, TheMouseHoversAndClicksAndTheMenuKeysMoveTheSelection)
{
    MenuHost menu(1024, 768);
    menu.Run(kMenuScript);
    ASSERT_NE(menu.Runner().Global<void*>("screen"), nullptr);
    menu.Events();

    menu.Input().MoveMouse(512.0f, 320.0f);
    EXPECT_EQ(menu.Events(), (Texts{"mouse_move 0.50,0.42", "mouse_button_over play"}));
    menu.Input().Click(0, 512.0f, 320.0f);
    EXPECT_EQ(menu.Events(), Texts{"button play"});
    menu.Input().Click(1, 990.0f, 740.0f);
    EXPECT_EQ(menu.Events(), Texts{"window corner,990.00,740.00"}) << "windows take any button";

    menu.Run("IMenuRight()");
    EXPECT_EQ(menu.Events(), (Texts{"mouse_button_out play", "mouse_button_over options"}));
    menu.Run("LockButton(screen, 'quit') IMenuRight()");
    EXPECT_EQ(menu.Events(), (Texts{"mouse_button_out options", "mouse_button_over play"}))
        << "the locked button is skipped";
    menu.Run("IMenuLeft()");
    EXPECT_EQ(menu.Events(), (Texts{"mouse_button_out play", "mouse_button_over options"}));
    menu.Run("LockButton(screen, 'options')");
    EXPECT_EQ(menu.Events(), Texts{"mouse_button_out options"}) << "a locked selection is left";
    EXPECT_EQ(menu.Screen().GetCurrentElement(), nullptr);
}

// Typing into the edit box: Latin letters upper-cased, digits, a Cyrillic
// letter of Windows-1251 upper-cased by the code page, backspace, and the
// maximum length; the box shows its text followed by the cursor mark.
TEST(MenuScriptTest, TypingFillsTheEditBoxUpToItsMaximumWithTheCursorMark)
{
    MenuHost menu(1024, 768);
    menu.Run(kMenuScript);
    menu.Run("for _, code in ipairs({string.byte('a'), string.byte('7'), 0xE4, 8, 0xE4, "
             "string.byte('z'), string.byte('q'), 0x120, 0xA8}) do "
             "EditBoxProcessKey(screen, 'name', code) end "
             "text, length = GetEditBoxText(screen, 'name'), EditBoxTextLength(screen, 'name')");
    const std::string expected = "A7\xC4Z";
    EXPECT_EQ(menu.Runner().Global<std::string>("text"), expected);
    EXPECT_EQ(menu.Runner().Global<int>("length"), 4);

    const CPTextElement* name = menu.Screen().FindText("name");
    ASSERT_NE(name, nullptr);
    const std::vector<CPRenderVertex>& quads = name->textObject->GetRenderObject()->GetVertices();
    const std::string shown = expected + "_";
    ASSERT_EQ(quads.size(), 4 * shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i)
    {
        const auto code = static_cast<unsigned char>(shown[i]);
        EXPECT_FLOAT_EQ(quads[4 * i].texture0.x, static_cast<float>(code) / 256.0f) << i;
        EXPECT_FLOAT_EQ(quads[4 * i].position.x, 312.5f + 8.0f * static_cast<float>(i)) << i;
    }
}

// The buttons centred and the corner window anchored to the lower right land
// where the reference anchors put them at each screen size.
TEST(MenuScriptTest, DrawnQuadsSitWhereTheAnchorsPutThemAtEachScreenSize)
{
    for (const auto& [width, height] :
         {std::pair{800, 600}, std::pair{1920, 1080}, std::pair{1024, 768}})
    {
        MenuHost menu(width, height);
        menu.Run(kMenuScript);
        menu.Frame();
        const std::vector<CPRenderVertex> vertices = menu.DrawnVertices(16);
        ASSERT_EQ(vertices.size(), 16u) << width << "x" << height;
        const auto w = static_cast<float>(width);
        const auto h = static_cast<float>(height);
        const float corners[4][2] = {
            {Anchored(411.5f, 1024.0f, w, 'c'), Anchored(299.5f, 768.0f, h, 'c')},
            {Anchored(411.5f, 1024.0f, w, 'c'), Anchored(359.5f, 768.0f, h, 'c')},
            {Anchored(411.5f, 1024.0f, w, 'c'), Anchored(419.5f, 768.0f, h, 'c')},
            {Anchored(963.5f, 1024.0f, w, 'e'), Anchored(717.5f, 768.0f, h, 'e')},
        };
        for (std::size_t quad = 0; quad < 4; ++quad)
        {
            EXPECT_FLOAT_EQ(vertices[4 * quad].position.x, corners[quad][0])
                << width << " " << quad;
            EXPECT_FLOAT_EQ(vertices[4 * quad].position.y, corners[quad][1])
                << height << " " << quad;
        }
        EXPECT_FLOAT_EQ(vertices[14].position.x - vertices[12].position.x, 60.0f);
        EXPECT_FLOAT_EQ(vertices[14].position.y - vertices[12].position.y, 50.0f);
    }
}

// Windows, texts and the cursor changed by name; a missing screen or name
// changes nothing and gives the defaults.
TEST(MenuScriptTest, WindowsTextsAndTheCursorChangeByName)
{
    MenuHost menu(1024, 768);
    menu.Run(kMenuScript);
    menu.Run("SetWindowPositionShop(screen, 'corner', 10, 20) "
             "x, y = GetWindowPosition(screen, 'corner') "
             "nx, ny = GetWindowPosition(nil, 'corner') mx, my = GetWindowPosition(screen, 'no')");
    EXPECT_EQ(menu.Runner().Global<double>("x"), 9.5);
    EXPECT_EQ(menu.Runner().Global<double>("y"), 19.5);
    for (const char* name : {"nx", "ny", "mx", "my"})
        EXPECT_EQ(menu.Runner().Global<double>(name), -1.0) << name;

    menu.Run("SetWindowSize(screen, 'corner', 30, 10) SetWindowVisible(screen, 'quit', false) "
             "UpdateInterfaceBuffers(screen)");
    CPInterface& screen = menu.Screen();
    const CPWindow::Vertices& quad = screen.FindElement("corner")->GetVertices();
    EXPECT_EQ(quad[2].position, D3DXVECTOR3(30.0f, 10.0f, 0.0f));
    EXPECT_EQ(screen.GetScreenMesh()->GetVertices().size(), 12u) << "quit hidden";

    menu.Run("SetText(screen, 'title', 'AB') SetTextPosition(screen, 'title', 5, 6) "
             "tx, ty = GetTextPosition(screen, 'title') UpdateScore(screen, 42) "
             "SetFont(screen, 'title', 'f', 'XYZ')");
    const CPTextElement* title = screen.FindText("title");
    EXPECT_EQ(title->text, "AB");
    EXPECT_EQ(menu.Runner().Global<double>("tx"), 5.0);
    const std::vector<CPRenderVertex>& glyphs = title->textObject->GetRenderObject()->GetVertices();
    ASSERT_EQ(glyphs.size(), 12u) << "drawn in the font with the other text";
    EXPECT_FLOAT_EQ(glyphs[0].position.x, 5.0f);

    menu.Run("SetCursor(screen, 'cursor') shown = GetCursor(screen)");
    EXPECT_EQ(menu.Runner().Global<std::string>("shown"), "cursor");
    ASSERT_NE(screen.GetCursorObject(), nullptr);
    EXPECT_TRUE(screen.GetCursorObject()->IsVisible());
    menu.Run("SetCursor(screen, 'rocket') shown = GetCursor(screen)");
    EXPECT_EQ(menu.Runner().Global<std::string>("shown"), "rocket");
    EXPECT_EQ(screen.GetCursorObject(), nullptr) << "the screen holds no object of that name";
    EXPECT_FALSE(menu.Runner().Run("SetCursor(screen, {})")) << "the second table checks the name";
}

// A screen file that is missing, oversized or outside the game folder gives
// the script a null screen, which every function takes as no screen.
TEST(MenuScriptTest, AMissingOrHostileScreenFileGivesANullScreen)
{
    MenuHost menu(1024, 768);
    TempFolder other;
    other.WriteFile("Data/Interface/big1024.int", std::string(std::size_t{2} << 20, 'x'));
    for (const char* name : {"absent", "big", "../../../etc/passwd", "/etc/hostname", ""})
    {
        ASSERT_TRUE(menu.Runner().Run(std::string("s = CreateInterface('") + name + "', 1)"));
        EXPECT_EQ(menu.Runner().Global<void*>("s"), nullptr) << name;
        EXPECT_EQ(menu.Runner().GlobalType("s"), LUA_TLIGHTUSERDATA) << name;
    }
    menu.Run("ActivateInterface(s) UpdateInterface(s) SetText(s, 'a', 'b') "
             "n = EditBoxTextLength(s, 'x') t = GetEditBoxText(s, 'x')");
    EXPECT_EQ(menu.Runner().Global<int>("n"), 0);
    EXPECT_EQ(menu.Runner().Global<std::string>("t"), "");
}
