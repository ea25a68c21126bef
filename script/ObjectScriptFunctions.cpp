#include "script/ObjectScriptFunctions.h"

#include "script/ScriptBinding.h"

namespace script
{

int PointerToString(lua_State* L)
{
    PushString(L, ObjectToText(ReadObject(L, 1)));
    return 1;
}

int StringToPointer(lua_State* L)
{
    if (lua_type(L, 1) == LUA_TNUMBER)
    {
        PushObject(L, ObjectFromNumber(lua_tonumber(L, 1)));
        return 1;
    }
    const std::string_view text = ReadCheckedString(L, 1);
    PushObject(L, ObjectFromText(text));
    return 1;
}

} // namespace script
