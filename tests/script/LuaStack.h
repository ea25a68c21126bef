#pragma once
// A bare Lua state for tests of the argument readers and result writers; it
// is closed when the object ends.

#include <lua.hpp>
#include <stdexcept>

class LuaStack
{
public:
    LuaStack() : m_state(luaL_newstate())
    {
        if (m_state == nullptr)
            throw std::runtime_error("cannot create a Lua state");
    }
    ~LuaStack() { lua_close(m_state); }
    LuaStack(const LuaStack&) = delete;
    LuaStack& operator=(const LuaStack&) = delete;

    lua_State* get() const { return m_state; }
    operator lua_State*() const { return m_state; } // NOLINT: used where the API wants the state

private:
    lua_State* m_state;
};
