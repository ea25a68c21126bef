/*
 * Passes script calls about input actions on to g_InputManager, whose methods do the work. The
 * functions read their Lua arguments first and leave out the manager's part when there is none.
 * Only GetActionNames pushes results, taking its two text lists from ListActionTexts. A file name
 * for LoadActions must pass IsGameFileName before the manager sees it.
 */
#include "script/InputScriptFunctions.h"

#include "core/GameFileName.h"
#include "core/Globals.h"
#include "core/PInputManager.h"
#include "core/PLog.h"
#include "script/ScriptBinding.h"

#include <string>
#include <vector>

namespace script
{

namespace
{

struct ActionTexts
{
    std::vector<std::string> keys;
    std::vector<std::string> labels;
};

// Works on a copy of the action map, so a listed name without a binding is
// never added to the manager's map.
ActionTexts ListActionTexts(const CPInputManager& manager)
{
    CPInputManager::ActionMap actions = manager.GetActionMap();
    ActionTexts texts;
    for (const std::string& name : manager.GetActionList())
    {
        // A listed name without a binding gets a default one here, so both lists keep one entry
        // for each listed name and stay aligned.
        const CPKeyBinding& binding = actions[name];
        texts.keys.push_back(binding.GetKeyText());
        texts.labels.push_back(binding.GetLabel());
    }
    return texts;
}

} // namespace

int SetActions(lua_State* L)
{
    const bool enabled = ReadBool(L, 1);
    if (g_InputManager != nullptr)
        g_InputManager->SetActionsEnabled(enabled);
    // Reset with or without an input manager.
    g_FrameTime = 0.0f;
    return 0;
}

int SetAssignKey(lua_State*)
{
    if (g_InputManager != nullptr)
        g_InputManager->SetAssignKey(true);
    return 0;
}

int SetAction(lua_State* L)
{
    std::string action;
    std::string key;
    if (!ReadString(L, 1, action) || !ReadString(L, 2, key) || g_InputManager == nullptr)
        return 0;
    g_InputManager->SetAction(action, key);
    return 0;
}

int GetActionNames(lua_State* L)
{
    ActionTexts texts;
    double count = 0;
    if (g_InputManager != nullptr)
    {
        texts = ListActionTexts(*g_InputManager);
        // Counts the bound actions, so it can differ from the length of the lists, which follow
        // the action list.
        count = static_cast<double>(g_InputManager->GetActionMap().size());
    }
    if (!ReserveStack(L, 6))
        return 0;
    PushNumber(L, count);
    PushStringList(L, texts.keys);
    PushStringList(L, texts.labels);
    return 3;
}

int SaveActions(lua_State*)
{
    if (g_InputManager != nullptr)
        g_InputManager->SaveActions();
    return 0;
}

int UpdateActions(lua_State*)
{
    if (g_InputManager != nullptr)
        g_InputManager->UpdateActions();
    return 0;
}

int LoadActions(lua_State* L)
{
    std::string path;
    if (!ReadString(L, 1, path) || g_InputManager == nullptr)
        return 0;
    if (!IsGameFileName(path))
    {
        GetLog().Print(0, "LoadActions: \"%s\" is not a file of the game folder\n", path.c_str());
        return 0;
    }
    g_InputManager->LoadActions(path);
    return 0;
}

} // namespace script
