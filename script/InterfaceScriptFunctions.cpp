/*
 * Lets scripts create screens and change their windows, texts, edit boxes and cursor. Apart from
 * creation and the menu steps, a call takes its screen from argument 1, and the Read helpers turn
 * the name in argument 2 into an element. They give null when the screen or the element is
 * missing, and the call then changes nothing or pushes a default. SetText, SetFont and their keyed
 * forms share StoreText and ShowInFont, which differ in whether the element keeps the new text.
 */
#include "script/InterfaceScriptFunctions.h"

#include "career/PGameState.h"
#include "core/Globals.h"
#include "gui/PButton.h"
#include "gui/PInterface.h"
#include "gui/ScreenAnchor.h"
#include "gui/TextQuads.h"
#include "script/ScriptBinding.h"
#include "script/ScriptObjectOwner.h"

#include <cstdio>
#include <string>

namespace script
{

namespace
{

CPInterface* ReadScreen(lua_State* L)
{
    return ReadObject<CPInterface>(L, 1);
}

// The name at `index`; "" when the argument is no string.
std::string ReadName(lua_State* L, int index)
{
    std::string name;
    ReadString(L, index, name);
    return name;
}

CPWindow* ReadWindow(lua_State* L)
{
    CPInterface* screen = ReadScreen(L);
    return screen != nullptr ? screen->FindElement(ReadName(L, 2)) : nullptr;
}

CPTextElement* ReadText(lua_State* L)
{
    CPInterface* screen = ReadScreen(L);
    return screen != nullptr ? screen->FindText(ReadName(L, 2)) : nullptr;
}

CPEditBox* ReadEditBox(lua_State* L)
{
    CPInterface* screen = ReadScreen(L);
    return screen != nullptr ? screen->FindEditBox(ReadName(L, 2)) : nullptr;
}

// The text argument at `index`; with `keyed`, the game state's info text
// under it.
std::string TextArgument(lua_State* L, int index, bool keyed)
{
    const std::string given = ReadName(L, index);
    if (!keyed)
        return given;
    const CPGameState* state = GetGameState();
    // Without a game state the text is empty; the key itself is not shown.
    return state != nullptr ? state->GetInfoText(given) : std::string();
}

// Both coordinates become -1 when nothing was found, whatever x and y hold.
int PushPosition(lua_State* L, bool found, float x, float y)
{
    PushNumber(L, found ? x : -1.0);
    PushNumber(L, found ? y : -1.0);
    return 2;
}

// The selected button leaves its hover look and the selection is cleared.
void DeselectButton(CPInterface& screen)
{
    CPWindow* current = screen.GetCurrentElement();
    // A current element that is not a CPButton stays selected.
    if (current == nullptr || dynamic_cast<CPButton*>(current) == nullptr)
        return;
    current->OnMouseOut(screen.GetMouseX(), screen.GetMouseY());
    screen.SetCurrentElement(nullptr);
}

// SetText and SetTextString: the element keeps the text (argument 3).
int StoreText(lua_State* L, bool keyed)
{
    // Checked before anything is read, so a script still running during shutdown leaves the
    // elements and the text manager alone.
    if (g_ShuttingDown != 0)
        return 0;
    if (CPTextElement* element = ReadText(L))
        SetElementText(g_TextManager, *element, TextArgument(L, 3, keyed));
    return 0;
}

// SetFont and SetFontString: the element shows the text (argument 4) in the
// font (argument 3) and keeps its own.
int ShowInFont(lua_State* L, bool keyed)
{
    if (CPTextElement* element = ReadText(L))
        BuildTextQuads(g_TextManager, *element, ReadName(L, 3), TextArgument(L, 4, keyed));
    return 0;
}

int SelectCursor(lua_State* L, const std::string& name)
{
    if (CPInterface* screen = ReadScreen(L))
        screen->SelectCursor(name);
    return 0;
}

} // namespace

int CreateInterface(lua_State* L)
{
    const std::string name = ReadName(L, 1);
    const std::int32_t number = ReadInt(L, 2);
    // The lambda holds name by reference, which is valid only while this function runs, so Make
    // has to call it before returning.
    const CPRefPtrT<CPGameObject> screen = g_ScriptObjectOwner().Make(
        [&name, number]
        {
            auto* made = new CPInterface;
            if (FAILED(made->Load(name, number)))
            {
                // No CPRefPtrT holds the object yet, so after a failed load it must be deleted
                // here.
                delete made;
                return CPRefPtrT<CPGameObject>();
            }
            return CPRefPtrT<CPGameObject>(made);
        });
    PushObject(L, screen.Get());
    return 1;
}

int ActivateInterface(lua_State* L)
{
    if (CPInterface* screen = ReadScreen(L))
        screen->Activate(CPInterface::kActivationKey);
    return 0;
}

int SilentActivateInterface(lua_State* L)
{
    if (CPInterface* screen = ReadScreen(L))
        screen->SilentActivate(CPInterface::kActivationKey);
    return 0;
}

int UpdateInterface(lua_State* L)
{
    // Calls Submit only; the screen's Update is a separate step, made by UpdateInterfaceBuffers.
    if (CPInterface* screen = ReadScreen(L))
        screen->Submit();
    return 0;
}

int UpdateInterfaceBuffers(lua_State* L)
{
    if (CPInterface* screen = ReadScreen(L))
        screen->Update();
    return 0;
}

int IMenuRight(lua_State*)
{
    SelectNextButtonAll();
    return 0;
}

int IMenuLeft(lua_State*)
{
    SelectPreviousButtonAll();
    return 0;
}

int SetWindowVisible(lua_State* L)
{
    if (CPWindow* window = ReadWindow(L))
        window->SetVisible(ReadBool(L, 3));
    return 0;
}

int SetWindowPosition(lua_State* L)
{
    if (CPWindow* window = ReadWindow(L))
        window->SetPosition(ReadFloat(L, 3), ReadFloat(L, 4));
    return 0;
}

int SetWindowPositionShop(lua_State* L)
{
    // Shifts the given point by half a unit on both axes: (100, 50) places the window at (99.5,
    // 49.5).
    if (CPWindow* window = ReadWindow(L))
        window->SetPosition(ReadFloat(L, 3) - 0.5f, ReadFloat(L, 4) - 0.5f);
    return 0;
}

int GetWindowPosition(lua_State* L)
{
    const CPWindow* window = ReadWindow(L);
    return PushPosition(L, window != nullptr, window != nullptr ? window->GetX() : 0.0f,
                        window != nullptr ? window->GetY() : 0.0f);
}

int SetWindowSize(lua_State* L)
{
    if (CPWindow* window = ReadWindow(L))
        window->SetSize(ReadFloat(L, 3), ReadFloat(L, 4));
    return 0;
}

int LockButton(lua_State* L)
{
    CPInterface* screen = ReadScreen(L);
    CPWindow* window = ReadWindow(L);
    // A window found implies a screen, since ReadWindow reads the same argument 1, so screen is
    // used below without its own check.
    if (window == nullptr)
        return 0;
    window->SetEnabled(false);
    // Disabling alone would leave a locked button as the current element, so it is deselected as
    // well.
    if (screen->GetCurrentElement() == window)
        DeselectButton(*screen);
    return 0;
}

int UnlockButton(lua_State* L)
{
    if (CPWindow* window = ReadWindow(L))
        window->SetEnabled(true);
    return 0;
}

int DeselectCurrentButton(lua_State* L)
{
    if (CPInterface* screen = ReadScreen(L))
        DeselectButton(*screen);
    return 0;
}

int EngineState(lua_State* L)
{
    CPInterface* screen = ReadScreen(L);
    const CPGameState* state = GetGameState();
    if (screen == nullptr || state == nullptr)
        return 0;
    const std::string& engine = state->GetCommittedCarSetup().engine;
    // The engine's name is also the name of its window; without an engine no window is looked up.
    if (CPWindow* window = engine.empty() ? nullptr : screen->FindElement(engine))
        window->SetVisible(ReadBool(L, 2));
    return 0;
}

int SetText(lua_State* L)
{
    return StoreText(L, false);
}

int SetTextString(lua_State* L)
{
    return StoreText(L, true);
}

int SetFont(lua_State* L)
{
    return ShowInFont(L, false);
}

int SetFontString(lua_State* L)
{
    return ShowInFont(L, true);
}

int SetTextPosition(lua_State* L)
{
    if (CPTextElement* element = ReadText(L))
    {
        // The stored coordinates are the clamped ones, so GetTextPosition can give back other
        // values than the script set.
        element->x = ClampScreenCoordinate(ReadFloat(L, 3));
        element->y = ClampScreenCoordinate(ReadFloat(L, 4));
        // Builds with the element's own font and text, not with those last given to SetFont.
        BuildTextQuads(g_TextManager, *element, element->font, element->text);
    }
    return 0;
}

int GetTextPosition(lua_State* L)
{
    const CPTextElement* element = ReadText(L);
    return PushPosition(L, element != nullptr, element != nullptr ? element->x : 0.0f,
                        element != nullptr ? element->y : 0.0f);
}

int UpdateScore(lua_State* L)
{
    CPInterface* screen = ReadScreen(L);
    CPTextElement* element = screen != nullptr ? screen->FindText("score") : nullptr;
    if (element == nullptr)
        return 0;
    char text[16];
    // Pads to at least five digits: 42 gives 00042, while 123456 stays whole. The longest 32-bit
    // value, -2147483648, needs 12 bytes with its terminator, so 16 are enough.
    std::snprintf(text, sizeof(text), "%05d", ReadInt(L, 2));
    SetElementText(g_TextManager, *element, text);
    return 0;
}

int SetEditBoxText(lua_State* L)
{
    if (CPEditBox* box = ReadEditBox(L))
        box->SetText(ReadName(L, 3));
    return 0;
}

int EditBoxProcessKey(lua_State* L)
{
    if (CPEditBox* box = ReadEditBox(L))
        box->ProcessKey(ReadInt(L, 3));
    return 0;
}

int EditBoxTextLength(lua_State* L)
{
    const CPEditBox* box = ReadEditBox(L);
    // 0 means an empty box or no box at all.
    PushNumber(L, box != nullptr ? static_cast<double>(box->GetText().size()) : 0.0);
    return 1;
}

int GetEditBoxText(lua_State* L)
{
    const CPEditBox* box = ReadEditBox(L);
    PushString(L, box != nullptr ? box->GetText() : std::string());
    return 1;
}

int SetCursor(lua_State* L)
{
    // A name that is no string arrives as "", and the screen is still asked to select it.
    return SelectCursor(L, ReadName(L, 2));
}

int SetCursorChecked(lua_State* L)
{
    // The name is read before SelectCursor looks for the screen, so ReadCheckedString runs even
    // when argument 1 is no screen.
    return SelectCursor(L, std::string(ReadCheckedString(L, 2)));
}

int GetCursor(lua_State* L)
{
    const CPInterface* screen = ReadScreen(L);
    PushString(L, screen != nullptr ? screen->GetCursorName() : std::string());
    return 1;
}

} // namespace script
