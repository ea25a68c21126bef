/*
 * Loads screens from small files built in memory and checks what CPInterface makes of them: the
 * receiver, material and light, then windows, buttons, the cursor, texts and edit boxes.
 * ScreenText assembles a file in the order in which Load reads it, and LoadScreen writes it and
 * returns the loaded screen. Objects that Load looks up by name or draws with, such as the
 * receiver, the font or the localized strings, must be installed before that call. Later cases
 * submit, activate and destroy screens, and compare the drawn frame, the commands and the number
 * of live objects.
 */
#include "gui/PInterface.h"

#include "Render/PBaseCamera.h"
#include "Render/PIVBlock.h"
#include "Render/PMaterialManager.h"
#include "Render/PRender.h"
#include "Render/PRenderObject.h"
#include "Render/PRenderQueue.h"
#include "career/PGameState.h"
#include "core/ConfigSettings.h"
#include "core/Globals.h"
#include "core/PInputManager.h"
#include "core/PScriptTask.h"
#include "gui/PFont.h"
#include "gui/PTextManager.h"
#include "tests/support/D3DDrawRecorder.h"
#include "tests/support/RenderTestHost.h"
#include "tests/support/ScopedRuntime.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

// The lines of a screen file: receiver, texture, light and effect, elements.
struct ScreenText
{
    // The name under which the fixture registers its receiver, so a screen with the default lines
    // finds it.
    std::string receiver = "menu_events";
    std::string texture = "menu.tga,256,128";
    // After the word on or off come the direction as x, y, z and the colour as red, green, blue. A
    // ninth value may choose the effect.
    std::string light = "light,off,0,0,0,0,0,0";
    // An entry may hold several lines, joined by line breaks, as the helpers below return them.
    std::vector<std::string> elements;

    std::string Text() const
    {
        std::string text = receiver + "\n" + texture + "\n" + light + "\n";
        for (const std::string& line : elements)
            text += line + "\n";
        return text;
    }
};

// The keyword has a line of its own, followed by the name with the screen rectangle and then the
// texture rectangle. The size is 30 x 40 in both.
std::string WindowLines(const std::string& name, int x, int y)
{
    return "window\n" + name + " " + std::to_string(x) + "," + std::to_string(y) +
           ",30,40,0,0,30,40";
}

// A button takes three lines after its keyword, one for each state. They share the name and place
// here and differ in the texture row: 64, 84 and 104.
std::string ButtonLines(const std::string& name)
{
    std::string lines = "button";
    for (int state = 0; state < 3; ++state)
        lines += "\n" + name + " 100,100,50,20,0," + std::to_string(64 + 20 * state) + ",50,20";
    return lines;
}

// Live objects of the kinds a screen makes.
std::size_t CountScreenParts()
{
    // An object counts once even if several casts fit. The screen itself counts as a game object
    // and a button as a window. Tests compare against a count taken beforehand, as the registry
    // may already hold other objects.
    std::size_t count = 0;
    for (const CPObject* object : g_ObjectRegistry().Objects())
        if (dynamic_cast<const CPGameObject*>(object) != nullptr ||
            dynamic_cast<const CPRenderObject*>(object) != nullptr ||
            dynamic_cast<const CPWindow*>(object) != nullptr ||
            dynamic_cast<const CPEditBox*>(object) != nullptr)
            ++count;
    return count;
}

class InterfaceTest : public testing::Test
{
protected:
    // Registered before a test loads a screen, because Load looks up the receiver's name then.
    InterfaceTest() { m_runtime.Dispatcher().RegisterName("menu_events", &m_receiver); }
    // Clears the global before m_texts is destroyed, so it does not outlive the manager that
    // UseBigFont installed.
    ~InterfaceTest() override { g_TextManager = nullptr; }

    void WriteScreen(const std::string& fileName, const std::string& text) const
    {
        m_folder.WriteFile("Data/Interface/" + fileName, text);
    }

    // The number goes to Load but not into the file name. The screen is returned even if the load
    // fails; the failed EXPECT reports it and the test goes on.
    std::unique_ptr<CPInterface> LoadScreen(const ScreenText& text, int number = 0)
    {
        WriteScreen("menu1024.int", text.Text());
        auto screen = std::make_unique<CPInterface>();
        EXPECT_EQ(screen->Load("menu", number), S_OK);
        return screen;
    }

    // The material manager hands out one object for one id, effect and texture, so the tests
    // compare the pointer with that of the screen's material.
    CPMaterial* Material(int id, const std::string& effect) const
    {
        return m_host.Materials().GetMaterial(id, effect, {"menu.tga"}).Get();
    }

    // Installs the text manager with the font "big": 12 pixels high, each of
    // `widths` giving a letter its width.
    void UseBigFont(std::initializer_list<std::pair<char, float>> widths)
    {
        // Letters that are not listed keep the width 0. The manager owns the font from AddFont on.
        // Call this before loading a screen, because texts are drawn while it loads.
        auto* font = new CPFont;
        for (const auto& [letter, width] : widths)
            font->SetWidth(static_cast<unsigned char>(letter), width);
        font->SetLineHeight(12.0f);
        m_texts.AddFont("big", font);
        g_TextManager = &m_texts;
    }

    static std::vector<std::string> Names(const CPInterface::ElementList& list)
    {
        std::vector<std::string> names;
        // The lists hold references that read as null once an element has ended. Naming such an
        // entry keeps its place in the list visible in a failed comparison.
        for (const CPInterface::ElementRef& element : list)
            names.push_back(element.Get() != nullptr ? element->GetName() : "<ended>");
        return names;
    }

    TempFolder m_folder;
    ScopedRuntime m_runtime;
    CPScriptTask m_receiver;
    CPTextManager m_texts;
    // Ended after the host, whose view slot may hold it.
    std::unique_ptr<CPBaseCamera> m_camera = std::make_unique<CPBaseCamera>();
    // This is the size that screen files are written for, so anchors do not move elements unless a
    // test changes the globals.
    RenderTestHost m_host{1024, 768};
};

TEST(InterfaceListTest, ScreensAreListedInCreationOrderAndLeaveWhenTheyEnd)
{
    // Other screens may be alive already, so positions are counted from this size.
    const std::size_t before = g_InterfaceList().size();
    auto first = std::make_unique<CPInterface>();
    auto second = std::make_unique<CPInterface>();
    ASSERT_EQ(g_InterfaceList().size(), before + 2);
    EXPECT_EQ(*std::next(g_InterfaceList().begin(), static_cast<long>(before)), first.get());
    EXPECT_EQ(g_InterfaceList().back(), second.get());

    // Ending the earlier screen must take out its own entry and leave the later one as the last.
    first.reset();
    ASSERT_EQ(g_InterfaceList().size(), before + 1);
    EXPECT_EQ(g_InterfaceList().back(), second.get());
    second.reset();
    EXPECT_EQ(g_InterfaceList().size(), before);
}

TEST(InterfaceListTest, AScreenIsAGameObjectNamedInterfaceWithItsMeshAsVisual)
{
    CPInterface screen;
    EXPECT_EQ(screen.GetName(), "Interface");
    EXPECT_EQ(screen.GetTypeName(), "CPInterface - Interface");
    // The mesh exists from construction on, before a file is read.
    ASSERT_NE(screen.GetScreenMesh(), nullptr);
    EXPECT_EQ(screen.GetRenderObject(), screen.GetScreenMesh());
    EXPECT_EQ(screen.GetVisualKind(), CPGameObject::kStaticMesh);
}

TEST_F(InterfaceTest, AScreenTakesItsNameReceiverTextureAndMaterialFromItsFile)
{
    const auto screen = LoadScreen(ScreenText{}, 7);
    EXPECT_EQ(screen->GetName(), "menu");
    EXPECT_EQ(screen->GetTypeName(), "CPInterface - menu");
    EXPECT_EQ(screen->GetReceiver().Get(), &m_receiver);
    EXPECT_EQ(screen->GetTextureName(), "menu.tga");
    EXPECT_FLOAT_EQ(screen->GetTextureWidth(), 256.0f);
    EXPECT_FLOAT_EQ(screen->GetTextureHeight(), 128.0f);
    EXPECT_FALSE(screen->HasLight());
    ASSERT_NE(screen->GetScreenMesh()->GetMaterial().Get(), nullptr);
    // The material id is 200 plus the screen number, so number 7 gives 207.
    EXPECT_EQ(screen->GetScreenMesh()->GetMaterial().Get(), Material(207, "interface.fx"));
}

TEST_F(InterfaceTest, TheFileNameEndsIn1024WhateverTheNumber)
{
    // A file under the plain number holds another window. If Load used the number in the name, the
    // list would show "wrong". The number still counts for the material, 203.
    ScreenText wrong;
    wrong.elements = {WindowLines("wrong", 0, 0)};
    WriteScreen("menu3.int", wrong.Text());
    ScreenText right;
    right.elements = {WindowLines("right", 0, 0)};
    const auto screen = LoadScreen(right, 3);
    EXPECT_EQ(Names(screen->GetElementList()), std::vector<std::string>{"right"});
    EXPECT_EQ(screen->GetScreenMesh()->GetMaterial().Get(), Material(203, "interface.fx"));
}

TEST_F(InterfaceTest, ALightOnLineGivesADirectionalLightAndSmoothChoosesTheSecondEffect)
{
    ScreenText text;
    // The direction is 0,0.5,-1 and the colour 1,0.5,0.25. The last word picks interface2.fx, and
    // screen number 1 gives id 201.
    text.light = "light,on,0,0.5,-1,1,0.5,0.25,smooth";
    const auto screen = LoadScreen(text, 1);
    ASSERT_TRUE(screen->HasLight());
    const D3DLIGHT9& light = screen->GetLight();
    EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_FLOAT_EQ(light.Direction.y, 0.5f);
    EXPECT_FLOAT_EQ(light.Direction.z, -1.0f);
    // The one colour of the line goes into both the diffuse and the specular part, with an alpha
    // of 0; the ambient part stays black.
    for (const D3DCOLORVALUE& colour : {light.Diffuse, light.Specular})
    {
        EXPECT_FLOAT_EQ(colour.r, 1.0f);
        EXPECT_FLOAT_EQ(colour.g, 0.5f);
        EXPECT_FLOAT_EQ(colour.b, 0.25f);
        EXPECT_FLOAT_EQ(colour.a, 0.0f);
    }
    EXPECT_FLOAT_EQ(light.Ambient.r + light.Ambient.g + light.Ambient.b + light.Ambient.a, 0.0f);
    EXPECT_FLOAT_EQ(light.Range, 10000.0f);
    EXPECT_EQ(screen->GetScreenMesh()->GetMaterial().Get(), Material(201, "interface2.fx"));
}

TEST_F(InterfaceTest, OnlyTheExactWordsOnAndSmoothCount)
{
    struct Case
    {
        std::string line;
        bool light;
        const char* effect;
    };
    // The light and the effect are chosen independently: "off" with smooth has no light but the
    // second effect. A capital letter makes either word count as absent, unlike the keywords of
    // elements. A line with nothing but "light" gives no light and the plain effect.
    const Case cases[] = {
        {"light,On,0,0,1,1,1,1,smooth", false, "interface2.fx"},
        {"light,off,0,0,1,1,1,1,smooth", false, "interface2.fx"},
        {"light,on,0,0,1,1,1,1,Smooth", true, "interface.fx"},
        {"light,on,0,0,1,1,1,1", true, "interface.fx"},
        {"light", false, "interface.fx"},
    };
    for (const Case& c : cases)
    {
        // Adds the line to failure messages, also to those from inside LoadScreen.
        SCOPED_TRACE(c.line);
        ScreenText text;
        text.light = c.line;
        const auto screen = LoadScreen(text);
        EXPECT_EQ(screen->HasLight(), c.light);
        EXPECT_EQ(screen->GetScreenMesh()->GetMaterial().Get(), Material(200, c.effect));
    }
}

TEST_F(InterfaceTest, WindowsAndButtonsAreListedInFileOrderWithCaseInsensitiveKeywords)
{
    ScreenText text;
    // The unknown line is skipped by itself, so the keyword after it is still read. "BUTTON" then
    // takes all three "quit" lines, which make one element and not three.
    text.elements = {WindowLines("ok", 10, 20), ButtonLines("play"),    "Window",
                     "back 0,0,8,8,0,0,8,8",    "not a keyword",        "BUTTON",
                     "quit 1,1,8,8,0,0,8,8",    "quit 1,1,8,8,0,8,8,8", "quit 1,1,8,8,0,16,8,8"};
    const auto screen = LoadScreen(text);
    const std::vector<std::string> all{"ok", "play", "back", "quit"};
    EXPECT_EQ(Names(screen->GetElementList()), all);
    EXPECT_EQ(Names(screen->GetDrawList()), all);
    // A button is in the element list, the draw list and the button list; a window is missing from
    // the last.
    EXPECT_EQ(Names(screen->GetButtonList()), (std::vector<std::string>{"play", "quit"}));
    ASSERT_NE(screen->FindElement("play"), nullptr);
    EXPECT_EQ(screen->FindElement("play")->GetTypeName(), "CPButton");
    EXPECT_EQ(screen->FindElement("ok")->GetTypeName(), "CPWindow");
    EXPECT_EQ(screen->FindElement("ok")->GetOwner(), screen.get());
    // Keywords may be written in either case, but element names must match exactly.
    EXPECT_EQ(screen->FindElement("OK"), nullptr);
}

TEST_F(InterfaceTest, TwoWindowsOfOneNameAreBothDrawnAndTheMapKeepsTheLater)
{
    ScreenText text;
    text.elements = {WindowLines("twin", 10, 20), WindowLines("twin", 50, 60)};
    const auto screen = LoadScreen(text);
    ASSERT_EQ(screen->GetDrawList().size(), 2u);
    // The second twin takes over the map entry, so the first can be reached only through the
    // lists, where it is still drawn.
    EXPECT_EQ(screen->FindElement("twin"), screen->GetDrawList()[1].Get());
    EXPECT_NE(screen->GetDrawList()[0].Get(), screen->GetDrawList()[1].Get());
}

TEST_F(InterfaceTest, ACursorWindowBecomesTheCursorObjectAndIsNeverAnElement)
{
    ScreenText text;
    text.elements = {WindowLines("ok", 0, 0), "window", "cursor 40,50,16,24,32,0,16,24"};
    const auto screen = LoadScreen(text);
    EXPECT_EQ(Names(screen->GetElementList()), std::vector<std::string>{"ok"});
    EXPECT_EQ(screen->FindElement("cursor"), nullptr);

    CPGameObject* cursor = screen->GetCursorObject();
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->GetName(), "cursor");
    EXPECT_EQ(cursor->GetParent().Get(), screen.get());
    // The cursor is found among the screen's objects under the name "cursor", and the screen is
    // its parent.
    EXPECT_EQ(screen->GetObjectMap().at("cursor").Get(), cursor);
    EXPECT_EQ(cursor->GetVisualKind(), CPGameObject::kStaticMesh);
    const CPRenderObject* mesh = cursor->GetRenderObject();
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetVertices().size(), 4u);
    EXPECT_EQ(mesh->GetIndices(), (std::vector<CPRenderIndex>{0, 1, 2, 0, 2, 3}));
    const D3DXVECTOR3& first = mesh->GetVertices()[0].position;
    const D3DXVECTOR3& third = mesh->GetVertices()[2].position;
    // Compares the distance between opposite corners, 16 x 24, and so does not depend on where the
    // quad lies.
    EXPECT_FLOAT_EQ(third.x - first.x, 16.0f);
    EXPECT_FLOAT_EQ(third.y - first.y, 24.0f);
    // The screen number is 0, so the screen's mesh has id 200 and the cursor 205.
    EXPECT_EQ(mesh->GetMaterial().Get(), Material(205, "interface.fx"));

    ASSERT_EQ(cursor->GetPartBoxes().size(), 1u);
    // The box must cover the quad exactly: its centre is midway between opposite corners, and its
    // half extents are 16 / 2 and 24 / 2.
    const CPOrientedBox& box = cursor->GetPartBoxes()[0];
    EXPECT_FLOAT_EQ(box.GetCentre().x, (first.x + third.x) * 0.5f);
    EXPECT_FLOAT_EQ(box.GetCentre().y, (first.y + third.y) * 0.5f);
    EXPECT_FLOAT_EQ(box.GetHalfExtents().x, 8.0f);
    EXPECT_FLOAT_EQ(box.GetHalfExtents().y, 12.0f);
}

TEST_F(InterfaceTest, ALaterCursorWindowReplacesTheCursorObject)
{
    ScreenText text;
    text.elements = {"window", "cursor 0,0,16,16,0,0,16,16", "window", "cursor 0,0,8,4,0,0,8,4"};
    const std::size_t before = CountScreenParts();
    const auto screen = LoadScreen(text);
    // A single child means that the first cursor object has left the tree, and not only the map.
    ASSERT_EQ(screen->GetChildren().size(), 1u);
    CPGameObject* cursor = screen->GetCursorObject();
    EXPECT_EQ(screen->GetChildren()[0].Get(), cursor);
    EXPECT_EQ(screen->GetObjectMap().at("cursor").Get(), cursor);
    ASSERT_EQ(cursor->GetPartBoxes().size(), 1u);
    // The remaining box comes from the second window, 8 pixels wide, and not from the first, with
    // 16.
    EXPECT_FLOAT_EQ(cursor->GetPartBoxes()[0].GetHalfExtents().x, 4.0f);
    // The screen and its mesh, two cursor windows, one cursor object and its mesh.
    EXPECT_EQ(CountScreenParts(), before + 6);
}

TEST_F(InterfaceTest, TheCursorUsesThePlainEffectOnSmoothScreens)
{
    ScreenText text;
    text.light = "light,off,0,0,0,0,0,0,smooth";
    text.elements = {"window", "cursor 0,0,16,16,0,0,16,16"};
    const auto screen = LoadScreen(text);
    ASSERT_NE(screen->GetCursorObject(), nullptr);
    // The word smooth changes the effect of the screen's own mesh but not that of the cursor,
    // which keeps interface.fx.
    EXPECT_EQ(screen->GetCursorObject()->GetRenderObject()->GetMaterial().Get(),
              Material(205, "interface.fx"));
}

TEST_F(InterfaceTest, EditBoxesGivePositionFirstAndTextsGiveTheFontFirst)
{
    ScreenText text;
    // An edit box line gives x, y, font, maximum length, anchor and initial text, where the last
    // two may be left out. A text line gives the font, x, y, the key of its string and an optional
    // anchor.
    text.elements = {"textedit", "name 30,40,small,8,lu,Joe", "text", "title big,5,6,title_key",
                     "TextEdit", "code 1,2,small,4"};
    const auto screen = LoadScreen(text);

    const CPTextElement* name = screen->FindText("name");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->font, "small");
    // Texts move half a pixel right and down, 30 to 30.5, while windows move half a pixel up and
    // left.
    EXPECT_FLOAT_EQ(name->x, 30.5f);
    EXPECT_FLOAT_EQ(name->y, 40.5f);
    // What was typed or preset is kept in the edit box, so the element's own text stays empty.
    EXPECT_EQ(name->text, "");
    const CPEditBox* box = screen->FindEditBox("name");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetMaxLength(), 8);
    EXPECT_EQ(box->GetText(), "Joe");
    // The map entry and the box refer to the same game object, so the box draws into what the
    // screen shows.
    EXPECT_EQ(box->GetElement().textObject.Get(), name->textObject.Get());
    ASSERT_NE(screen->FindEditBox("code"), nullptr);
    EXPECT_EQ(screen->FindEditBox("code")->GetText(), "");

    const CPTextElement* title = screen->FindText("title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->font, "big");
    EXPECT_FLOAT_EQ(title->x, 5.5f);
    EXPECT_FLOAT_EQ(title->y, 6.5f);
    EXPECT_EQ(screen->FindEditBox("title"), nullptr);

    std::vector<CPGameObject*> children;
    // Children are in file order: name, title, code. Both kinds of text get a game object with a
    // mesh of its own.
    for (const auto& child : screen->GetChildren())
        children.push_back(child.Get());
    EXPECT_EQ(children, (std::vector<CPGameObject*>{name->textObject.Get(), title->textObject.Get(),
                                                    screen->FindText("code")->textObject.Get()}));
    for (CPGameObject* child : children)
    {
        EXPECT_EQ(child->GetName(), "text");
        EXPECT_EQ(child->GetVisualKind(), CPGameObject::kStaticMesh);
        EXPECT_NE(child->GetRenderObject(), nullptr);
    }
}

TEST_F(InterfaceTest, TextPositionsFollowTheirAnchor)
{
    // Load takes the screen size from these globals. They are put back right after it, before the
    // checks, so that nothing else sees the smaller size.
    const std::int32_t width = g_ScreenWidth;
    const std::int32_t height = g_ScreenHeight;
    g_ScreenWidth = 800;
    g_ScreenHeight = 600;
    ScreenText text;
    text.elements = {"text", "a big,100,200,key,rd", "textedit", "b 100,200,big,4,center"};
    const auto screen = LoadScreen(text);
    g_ScreenWidth = width;
    g_ScreenHeight = height;
    // Tied to the lower right, the text lands at 100.5 - 224 = -123.5 and 200.5 - 168 = 32.5. A
    // position left of the screen is kept as it is.
    EXPECT_FLOAT_EQ(screen->FindText("a")->x, 100.5f - 1024.0f + 800.0f);
    EXPECT_FLOAT_EQ(screen->FindText("a")->y, 200.5f - 768.0f + 600.0f);
    // The centre anchor moves by half the difference: 100.5 - 112 = -11.5 and 200.5 - 84 = 116.5.
    EXPECT_FLOAT_EQ(screen->FindText("b")->x, 100.5f - 512.0f + 400.0f);
    EXPECT_FLOAT_EQ(screen->FindText("b")->y, 200.5f - 384.0f + 300.0f);
}

TEST_F(InterfaceTest, ATextIsDrawnWithTheLocalizedStringOfItsKey)
{
    CPGameState state;
    state.SetInfoText("title_key", "Hi");
    UseBigFont({{'H', 10.0f}, {'i', 6.0f}});
    // The strings are looked up and drawn during Load, so the game state is needed just for that
    // call and is cleared before the local object ends.
    g_GameState = &state;
    ScreenText text;
    text.elements = {"text", "title big,5,6,title_key", "text", "none big,5,6,missing_key"};
    const auto screen = LoadScreen(text);
    g_GameState = nullptr;

    const CPRenderObject* title = screen->FindText("title")->textObject->GetRenderObject();
    // Two letters give two quads; a plain text has no cursor mark, unlike an edit box. The second
    // letter starts at 5.5 + 8 = 13.5, as letters advance by their width less 2.
    ASSERT_EQ(title->GetVertices().size(), 8u);
    EXPECT_FLOAT_EQ(title->GetVertices()[0].position.x, 5.5f);
    EXPECT_FLOAT_EQ(title->GetVertices()[0].position.y, 6.5f);
    EXPECT_FLOAT_EQ(title->GetVertices()[4].position.x, 5.5f + 10.0f - 2.0f);
    // A key without a string draws nothing, but the text object and its mesh are still there.
    EXPECT_TRUE(screen->FindText("none")->textObject->GetRenderObject()->GetVertices().empty());
}

TEST_F(InterfaceTest, AMissingFileLeavesAnEmptyDrawableScreen)
{
    CPInterface screen;
    EXPECT_EQ(screen.Load("absent", 2), E_FAIL);
    // The name is taken even though the file is not found, and the screen keeps its mesh, without
    // indices or a material.
    EXPECT_EQ(screen.GetName(), "absent");
    EXPECT_TRUE(screen.GetElementList().empty());
    EXPECT_TRUE(screen.GetTextMap().empty());
    EXPECT_EQ(screen.GetCursorObject(), nullptr);
    EXPECT_EQ(screen.GetScreenMesh()->GetMaterial().Get(), nullptr);
    EXPECT_TRUE(screen.GetScreenMesh()->GetIndices().empty());
    EXPECT_EQ(screen.GetVisualKind(), CPGameObject::kStaticMesh);
}

TEST_F(InterfaceTest, AnUnknownReceiverLeavesTheScreenWithoutOne)
{
    ScreenText text;
    text.receiver = "nobody";
    // LoadScreen expects S_OK, so a receiver that nobody registered does not make the load fail.
    const auto screen = LoadScreen(text);
    EXPECT_EQ(screen->GetReceiver().Get(), nullptr);
}

TEST_F(InterfaceTest, AnOversizedFileLeavesAnEmptyScreen)
{
    ScreenText huge;
    // One line of 1,048,576 characters takes the file past the size limit. The good window stands
    // before it, so an empty list shows that the file is refused whole and not cut.
    huge.elements = {WindowLines("ok", 0, 0), std::string(std::size_t{1} << 20, 'x')};
    WriteScreen("menu1024.int", huge.Text());
    CPInterface screen;
    EXPECT_EQ(screen.Load("menu", 0), E_FAIL);
    EXPECT_TRUE(screen.GetElementList().empty());
    EXPECT_EQ(screen.GetScreenMesh()->GetMaterial().Get(), nullptr);
}

// Only the windows need the texture size: a text-only screen keeps its texts
// and edit boxes, and the lines of the windows it cannot place are skipped.
TEST_F(InterfaceTest, AScreenWithoutATextureSizeKeepsItsTextsAndEditBoxes)
{
    // The size is left out, zero, negative or not a number. Each time Load still succeeds.
    for (const char* texture : {"menu.tga", "menu.tga,0,128", "menu.tga,256,-1", "menu.tga,nan,1"})
    {
        ScreenText text;
        text.texture = texture;
        // The windows come before the texts on purpose. All three lines of the button must be
        // passed over with its keyword, so that reading goes on at the next one. The cursor is a
        // window too and is therefore not made.
        text.elements = {WindowLines("w", 0, 0),
                         ButtonLines("b"),
                         "text",
                         "title big,5,6,key",
                         "textedit",
                         "name 30,40,small,8,lu,Joe",
                         "window",
                         "cursor 0,0,8,8,0,0,8,8"};
        WriteScreen("menu1024.int", text.Text());
        CPInterface screen;
        EXPECT_EQ(screen.Load("menu", 0), S_OK) << texture;
        EXPECT_TRUE(screen.GetElementList().empty()) << texture;
        EXPECT_EQ(screen.GetCursorObject(), nullptr) << texture;
        EXPECT_NE(screen.FindText("title"), nullptr) << texture;
        ASSERT_NE(screen.FindEditBox("name"), nullptr) << texture;
        EXPECT_EQ(screen.FindEditBox("name")->GetText(), "Joe") << texture;
        EXPECT_EQ(screen.GetReceiver().Get(), &m_receiver) << texture;
    }
}

// A reload that fails leaves the screen as a missing file does: no material
// and no receiver of the file read before.
TEST_F(InterfaceTest, AFailedReloadKeepsNeitherTheOldMaterialNorTheReceiver)
{
    ScreenText text;
    text.elements = {WindowLines("w", 0, 0)};
    WriteScreen("menu1024.int", text.Text());
    CPInterface screen;
    // Asserts that the first load set a material and a receiver; without them the checks after the
    // failed one would prove nothing.
    ASSERT_EQ(screen.Load("menu", 0), S_OK);
    ASSERT_NE(screen.GetScreenMesh()->GetMaterial().Get(), nullptr);
    ASSERT_EQ(screen.GetReceiver().Get(), &m_receiver);

    EXPECT_EQ(screen.Load("absent", 0), E_FAIL);
    EXPECT_EQ(screen.GetScreenMesh()->GetMaterial().Get(), nullptr);
    EXPECT_EQ(screen.GetReceiver().Get(), nullptr);
    EXPECT_TRUE(screen.GetElementList().empty());
}

// The interface effects multiply the texture by the vertex colour: text quads
// carry the windows' opaque white, not a transparent black that hides them.
TEST_F(InterfaceTest, TextQuadsAreOpaqueWhiteLikeTheWindows)
{
    UseBigFont({{'A', 10.0f}});
    ScreenText text;
    text.elements = {WindowLines("w", 0, 0), "textedit", "name 30,40,big,8,lu,A"};
    const auto screen = LoadScreen(text);

    const CPRenderObject* quads = screen->FindText("name")->textObject->GetRenderObject();
    // Asserts the count first, because the loop below would pass on an empty mesh.
    ASSERT_EQ(quads->GetVertices().size(), 8u) << "A and the cursor mark";
    for (const CPRenderVertex& vertex : quads->GetVertices())
        EXPECT_EQ(vertex.diffuse, 0xFFFFFFFFu);
    for (const CPRenderVertex& vertex : screen->GetScreenMesh()->GetVertices())
        EXPECT_EQ(vertex.diffuse, 0xFFFFFFFFu);
}

// Huge but finite numbers in a screen file still give finite vertices.
TEST_F(InterfaceTest, HugeFiniteValuesGiveFiniteVertices)
{
    UseBigFont({{'x', 10.0f}});
    ScreenText text;
    // Dividing by a size this small takes large texture coordinates past the greatest float, about
    // 3.4e38.
    text.texture = "menu.tga,1e-38,1e-38";
    // Here 3e38 + 3e38 for a right edge would overflow to infinity, as would a stretched width.
    // The five kinds of input also cover an anchor, the cursor and glyphs placed after a huge x.
    text.elements = {"window",   "big 3e38,3e38,3e38,3e38,3e38,3e38,3e38,3e38",
                     "window",   "wide -3e38,0,3e38,3e38,0,0,1,1,true,stretch",
                     "window",   "anchored 3e38,3e38,1,1,0,0,1,1,true,rd",
                     "window",   "cursor 3e38,3e38,3e38,3e38,0,0,3e38,3e38,true,stretch",
                     "text",     "t big,3e38,-3e38,key,center",
                     "textedit", "e 3e38,3e38,big,8,rd,xxxx"};
    const auto screen = LoadScreen(text);
    // The three windows are kept in spite of their values, so the loops below do look at their
    // vertices.
    ASSERT_EQ(screen->GetElementList().size(), 3u);
    ASSERT_NE(screen->GetCursorObject(), nullptr);

    std::vector<const CPRenderObject*> meshes = {screen->GetScreenMesh(),
                                                 screen->GetCursorObject()->GetRenderObject()};
    // Each text object has its own mesh, so it has to be added to the screen's and the cursor's.
    for (const auto& [name, element] : screen->GetTextMap())
        meshes.push_back(element.textObject->GetRenderObject());
    for (const CPRenderObject* mesh : meshes)
    {
        ASSERT_NE(mesh, nullptr);
        for (const CPRenderVertex& vertex : mesh->GetVertices())
        {
            for (const float value : {vertex.position.x, vertex.position.y, vertex.position.z,
                                      vertex.texture0.x, vertex.texture0.y})
                EXPECT_TRUE(std::isfinite(value)) << value;
        }
    }
}

TEST_F(InterfaceTest, AScreenNameThatLeavesTheGameFolderReadsNothing)
{
    ScreenText text;
    text.elements = {WindowLines("ok", 0, 0)};
    // Two folders up from Data/Interface the name leads to exactly this file, so the load fails
    // because of the path and not because nothing is there.
    m_folder.WriteFile("outside1024.int", text.Text());
    CPInterface screen;
    EXPECT_EQ(screen.Load("..\\..\\outside", 0), E_FAIL);
    EXPECT_TRUE(screen.GetElementList().empty());
}

TEST_F(InterfaceTest, ElementAndTextCountsAreBounded)
{
    ScreenText text;
    // The names differ, so the sizes below count elements and not replaced entries. The windows
    // past the limit are dropped, but the texts after them are still read.
    for (int i = 0; i < 1100; ++i)
        text.elements.push_back(WindowLines("w" + std::to_string(i), 0, 0));
    for (int i = 0; i < 300; ++i)
        text.elements.push_back("text\nt" + std::to_string(i) + " big,0,0,key");
    const auto screen = LoadScreen(text);
    EXPECT_EQ(screen->GetElementList().size(), 1024u);
    EXPECT_EQ(screen->GetTextMap().size(), 256u);
    // Texts over the limit of 256 do not leave game objects behind either.
    EXPECT_EQ(screen->GetChildren().size(), 256u);
}

TEST_F(InterfaceTest, EditBoxLengthsAreBounded)
{
    ScreenText text;
    text.elements = {"textedit", "long 0,0,big,99999", "textedit", "negative 0,0,big,-5"};
    const auto screen = LoadScreen(text);
    // The length is held within 0 and 256: 99999 becomes 256 and -5 becomes 0.
    EXPECT_EQ(screen->FindEditBox("long")->GetMaxLength(), 256);
    EXPECT_EQ(screen->FindEditBox("negative")->GetMaxLength(), 0);
}

TEST_F(InterfaceTest, SubmitAddsTheLightWhileTheTableHasRoomAndQueuesTheScreen)
{
    ScreenText text;
    text.light = "light,on,0,0,1,1,1,1";
    text.elements = {WindowLines("ok", 0, 0)};
    const auto screen = LoadScreen(text);
    CPRender& render = m_host.Render();
    // The count before the call is also the index of the light that Submit adds.
    const int before = render.GetLightCount();
    screen->Submit();
    EXPECT_EQ(render.GetLightCount(), before + 1);
    EXPECT_EQ(render.GetLight(before).Type, D3DLIGHT_DIRECTIONAL);
    const CPIVBlock* batch = m_host.Queue().FindBatch(screen->GetScreenMesh()->GetMaterial().Get());
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->GetNodeCount(), 1u);

    // Fills the light table to its limit. The second Submit then leaves out the light but still
    // queues the mesh, so the batch grows from 1 node to 2.
    while (render.GetLightCount() < CPRender::kMaxLights)
        render.AddLight(D3DLIGHT9{});
    screen->Submit();
    EXPECT_EQ(render.GetLightCount(), CPRender::kMaxLights);
    EXPECT_EQ(batch->GetNodeCount(), 2u);
}

TEST_F(InterfaceTest, ASubmittedScreenIsDrawnAsOneBatchOfItsQuads)
{
    // Recording starts before the frame is drawn, and the view gets a camera for it.
    D3DDrawRecorder& recorder = m_host.RecordDraws();
    m_host.Render().SetViewCamera(40, m_camera.get());
    ScreenText text;
    text.elements = {WindowLines("ok", 10, 20), WindowLines("back", 50, 60)};
    const auto screen = LoadScreen(text);
    screen->Submit();

    // Two windows cost one draw call, because their quads share one mesh: 2 quads of 2 triangles
    // are 4 primitives.
    ASSERT_EQ(m_host.DrawFrame(), 1);
    const D3DDrawRecord& draw = recorder.Draws().at(0);
    EXPECT_EQ(draw.primitiveCount, 4u);
    // The recorder keeps raw bytes, so the vertices are copied into an array of their own type
    // before they are read.
    std::vector<CPRenderVertex> vertices(draw.vertices.size() / sizeof(CPRenderVertex));
    std::memcpy(vertices.data(), draw.vertices.data(), draw.vertices.size());
    ASSERT_EQ(vertices.size(), 8u);
    EXPECT_FLOAT_EQ(vertices[0].position.x, 9.5f);
    EXPECT_FLOAT_EQ(vertices[0].position.y, 19.5f);
    // Vertex 6 is the corner opposite the start of the second quad: 50 - 0.5 + 30 is 79.5, and 60
    // - 0.5 + 40 is 99.5.
    EXPECT_FLOAT_EQ(vertices[6].position.x, 49.5f + 30.0f);
    EXPECT_FLOAT_EQ(vertices[6].position.y, 59.5f + 40.0f);
}

TEST_F(InterfaceTest, AScreenWithoutALightAddsNone)
{
    const auto screen = LoadScreen(ScreenText{});
    const int before = m_host.Render().GetLightCount();
    screen->Submit();
    EXPECT_EQ(m_host.Render().GetLightCount(), before);
}

// Both activations set the flags; only the plain one reads the input
// manager's mouse and passes it on.
TEST_F(InterfaceTest, ActivationSetsTheFlagsAndOnlyThePlainOneReadsTheMouse)
{
    // The input manager is a local object, so the global is cleared again at the end of the test.
    CPInputManager input;
    input.SetMousePosition(300.0f, 200.0f);
    g_InputManager = &input;
    for (const bool silent : {false, true})
    {
        // Each round loads a new screen, so that the silent one starts from a mouse position of
        // 0,0 and not from the 300,200 of the round before.
        const auto screen = LoadScreen(ScreenText{});
        if (silent)
            screen->SilentActivate(CPInterface::kActivationKey);
        else
            screen->Activate(CPInterface::kActivationKey);
        EXPECT_TRUE(screen->IsScreenActive()) << silent;
        EXPECT_TRUE(screen->IsActive()) << silent;
        EXPECT_FLOAT_EQ(screen->GetMouseX(), silent ? 0.0f : 300.0f) << silent;
        EXPECT_FLOAT_EQ(screen->GetMouseY(), silent ? 0.0f : 200.0f) << silent;
        if (!silent)
        {
            // The plain activation also sends the receiver a command, and "add_object" is the
            // first in its queue.
            EXPECT_TRUE(m_receiver.SetNextCommand());
            EXPECT_EQ(m_receiver.GetCurrentCommand()->GetName(), "add_object");
        }
        screen->Deactivate();
        EXPECT_FALSE(screen->IsScreenActive()) << silent;
        EXPECT_FALSE(screen->IsActive()) << silent;
    }
    g_InputManager = nullptr;
}

TEST_F(InterfaceTest, TheLoadEndsWithTheQuadMeshOfTheVisibleElementsWithoutTheCursor)
{
    ScreenText text;
    text.elements = {WindowLines("ok", 10, 20),      "window",
                     "hidden 0,0,8,8,0,0,8,8,false", "window",
                     "cursor 0,0,16,16,0,0,16,16",   ButtonLines("play")};
    const auto screen = LoadScreen(text);
    const CPRenderObject* mesh = screen->GetScreenMesh();
    // Only "ok" and "play" have quads here: the hidden window is left out, and the cursor draws
    // with its own mesh.
    ASSERT_EQ(mesh->GetVertices().size(), 8u);
    // The indices of the second quad are those of the first plus 4, the number of vertices before
    // it.
    EXPECT_EQ(mesh->GetIndices(), (std::vector<CPRenderIndex>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    EXPECT_EQ(mesh->GetWorldVertices().size(), 8u);
    EXPECT_FLOAT_EQ(mesh->GetVertices()[0].position.x, 9.5f);
    // Vertex 4 opens the second quad. Its x is 100 - 0.5, the button's, so the skipped elements
    // leave no gap.
    EXPECT_FLOAT_EQ(mesh->GetVertices()[4].position.x, 99.5f);
}

TEST_F(InterfaceTest, ActivationReportsTheMousePositionToTheInterfaceCategory)
{
    CPScriptTask listener;
    m_runtime.Dispatcher().AddToCategory("interface", &listener);
    m_runtime.TaskList().AddTask(&listener);
    CPInputManager input;
    input.SetMousePosition(512.0f, 192.0f);
    g_InputManager = &input;
    const auto screen = LoadScreen(ScreenText{});
    // The silent activation goes first, while the queue is still empty, so a command sent by it
    // could not be taken for one of the plain one. Deactivate lets the second activation start
    // from an inactive screen.
    screen->SilentActivate(CPInterface::kActivationKey);
    EXPECT_FALSE(listener.SetNextCommand());
    screen->Deactivate();
    screen->Activate(CPInterface::kActivationKey);
    g_InputManager = nullptr;
    ASSERT_TRUE(listener.SetNextCommand());
    EXPECT_EQ(listener.GetCurrentCommand()->GetName(), "mouse_move");
    // The position is sent as a fraction of the screen with two decimals: 512 / 1024 is 0.50 and
    // 192 / 768 is 0.25.
    EXPECT_EQ(listener.GetCurrentCommand()->GetParams(),
              (std::vector<std::string>{"0.50", "0.25"}));
    // The listener is local, so it is finished and taken off the task list before it goes out of
    // scope.
    listener.Finish();
    m_runtime.TaskList().RemoveFinished();
}

TEST_F(InterfaceTest, AScreenEndsEverythingItMadeAndALoadReplacesTheLast)
{
    ScreenText text;
    text.elements = {WindowLines("ok", 0, 0),
                     ButtonLines("play"),
                     "window",
                     "cursor 0,0,16,16,0,0,16,16",
                     "textedit",
                     "name 0,0,big,4",
                     "text",
                     "title big,0,0,key"};
    const std::size_t before = CountScreenParts();
    auto screen = LoadScreen(text);
    const std::size_t loaded = CountScreenParts();
    // The screen and its mesh; a window, the cursor window, a button and its
    // three states; an edit box; three child objects and their meshes.
    EXPECT_EQ(loaded, before + 2 + 6 + 1 + 6);
    // Loading again must end the old parts first: the total stays the same, and there are 3
    // children and not 6.
    ASSERT_EQ(screen->Load("menu", 0), S_OK);
    EXPECT_EQ(CountScreenParts(), loaded);
    EXPECT_EQ(screen->GetChildren().size(), 3u);
    // Back at the starting count, the screen has left none of its windows, edit boxes, child
    // objects or meshes behind.
    screen.reset();
    EXPECT_EQ(CountScreenParts(), before);
}

TEST_F(InterfaceTest, DeletingTheScreenTreeElsewhereEndsEachObjectOnce)
{
    ScreenText text;
    text.elements = {"window", "cursor 0,0,16,16,0,0,16,16", "text", "title big,0,0,key"};
    WriteScreen("menu1024.int", text.Text());
    // Made with a plain new because DeleteTree ends the screen itself; an owning pointer would
    // delete it a second time.
    auto* screen = new CPInterface;
    ASSERT_EQ(screen->Load("menu", 0), S_OK);
    CPRefPtrT<CPGameObject> root = screen;
    CPGameObject::DeleteTree(root);
    // The screen has ended by now, so its old address is only compared and not followed. Its
    // destructor must have taken it off the list.
    for (CPInterface* listed : g_InterfaceList())
        EXPECT_NE(listed, screen);
}

} // namespace
