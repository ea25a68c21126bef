#pragma once
// General script services: file tests, image sizes, opening documents and web
// links, string splitting and checking, integer truncation. File names must
// stay inside the game folder; anything else counts as a missing file.

#include <lua.hpp>

namespace script
{

// IsFileExists(name): true when the file can be opened for reading.
int IsFileExists(lua_State* L);
// GetTextureSize(name): the image's width and height, (0, 0) when it cannot be read.
int GetTextureSize(lua_State* L);
// GoURL(name): opens an existing file of the game folder with the desktop.
int GoURL(lua_State* L);
// GoURLlink(link): opens an http(s) address, or a file of the game folder, with the desktop.
int GoURLlink(lua_State* L);
// CheckString(value): the string or number argument as a string; with more
// arguments, the last one as it is.
int CheckString(lua_State* L);
// SplitString(text, separator): each token as a result (quotes group text).
int SplitString(lua_State* L);
// ToInt(number): the number truncated toward zero to a 32-bit integer.
int ToInt(lua_State* L);
// SaveLog(text): reads its argument and does nothing.
int SaveLog(lua_State* L);

} // namespace script
