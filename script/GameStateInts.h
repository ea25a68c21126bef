#pragma once
// Script functions that set or give one 32-bit integer of the game state:
// the setter reads its first argument; without a game state nothing is set
// and the getter gives 0.

#include "career/PGameState.h"
#include "core/Globals.h"
#include "script/ScriptBinding.h"

#include <cstdint>

namespace script
{

template <void (CPGameState::*Set)(std::int32_t)> int SetStateInt(lua_State* L)
{
    const std::int32_t value = ReadInt(L, 1);
    if (CPGameState* state = GetGameState())
        (state->*Set)(value);
    return 0;
}

template <std::int32_t (CPGameState::*Get)() const> int PushStateInt(lua_State* L)
{
    const CPGameState* state = GetGameState();
    PushNumber(L, state != nullptr ? (state->*Get)() : 0);
    return 1;
}

} // namespace script
