#pragma once
// Script functions of the interface screens (CPInterface): making and
// activating screens and changing their windows, buttons, texts, edit boxes
// and cursor by name. The first argument is the screen; with a screen that is
// null, ended or no screen, and with a name the screen does not hold, they
// change nothing and push their defaults.
//
// Screens that scripts make are owned by the script function set
// (g_ScriptObjectOwner) with everything they made. Positions and sizes are
// bounded as screen files bound them (ClampScreenCoordinate).

#include <lua.hpp>

namespace script
{

// CreateInterface(name, number): a new screen loaded from
// "Data\Interface\<name>1024.int" with material number + 200; a screen file
// that is missing, refused or leaves the game folder gives a null screen.
int CreateInterface(lua_State* L);
// ActivateInterface(screen), SilentActivateInterface(screen): activation
// under task key 450, with or without the mouse-move broadcast.
int ActivateInterface(lua_State* L);
int SilentActivateInterface(lua_State* L);
// UpdateInterface(screen): submits the screen for this frame.
int UpdateInterface(lua_State* L);
// UpdateInterfaceBuffers(screen): rebuilds its quad mesh.
int UpdateInterfaceBuffers(lua_State* L);
// IMenuRight(), IMenuLeft(): menu navigation on every live screen.
int IMenuRight(lua_State* L);
int IMenuLeft(lua_State* L);

// SetWindowVisible(screen, name, flag).
int SetWindowVisible(lua_State* L);
// SetWindowPosition(screen, name, x, y); SetWindowPositionShop places the
// window half a pixel up and left of the point.
int SetWindowPosition(lua_State* L);
int SetWindowPositionShop(lua_State* L);
// GetWindowPosition(screen, name): x, y; -1, -1 when missing.
int GetWindowPosition(lua_State* L);
// SetWindowSize(screen, name, w, h): the quad becomes w x h at its origin.
int SetWindowSize(lua_State* L);
// LockButton(screen, name): disabled; a selected button is left (mouse-out)
// and the selection cleared. UnlockButton(screen, name): enabled.
int LockButton(lua_State* L);
int UnlockButton(lua_State* L);
// DeselectCurrentButton(screen): the selected button is left and the
// selection cleared.
int DeselectCurrentButton(lua_State* L);
// EngineState(screen, flag): shows or hides the window named by the
// committed setup's engine, when one is fitted.
int EngineState(lua_State* L);

// SetText(screen, element, text): the element's text, drawn again (nothing
// while the engine shuts down). SetTextString takes the info text of a key.
int SetText(lua_State* L);
int SetTextString(lua_State* L);
// SetFont(screen, element, font, text): the element drawn in another font and
// text, its stored font and text kept. SetFontString takes the info text of a key.
int SetFont(lua_State* L);
int SetFontString(lua_State* L);
// SetTextPosition(screen, element, x, y); GetTextPosition(screen, element):
// x, y, or -1, -1 when missing.
int SetTextPosition(lua_State* L);
int GetTextPosition(lua_State* L);
// UpdateScore(screen, n): the element "score" shows n as "%05d".
int UpdateScore(lua_State* L);

// SetEditBoxText(screen, box, text): the text cut to the maximum length.
int SetEditBoxText(lua_State* L);
// EditBoxProcessKey(screen, box, code): a letter or digit (ASCII or
// Windows-1251), a space or a backspace edits the box (CPEditBox::ProcessKey).
int EditBoxProcessKey(lua_State* L);
// EditBoxTextLength(screen, box): 0 when missing. GetEditBoxText(screen,
// box): "" when missing.
int EditBoxTextLength(lua_State* L);
int GetEditBoxText(lua_State* L);

// SetCursor(screen, name): the screen's object of that name becomes its
// cursor (CPInterface::SelectCursor); the name is read unchecked.
// SetCursorChecked is the second table's body, which checks the name.
int SetCursor(lua_State* L);
int SetCursorChecked(lua_State* L);
// GetCursor(screen): the cursor name ("" without a screen).
int GetCursor(lua_State* L);

} // namespace script
